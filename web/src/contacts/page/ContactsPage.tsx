// The contacts module: the side column of notices, groups and search, the main area of the
// current view, and the profile drawer of the chosen friend.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { useChatSelectorWhile, type ChatStoreValue } from '../../messaging/store';
import type { Navigate } from '../../navigation';
import { ContextMenu } from '../../kit';
import { fadeIn } from '../../theme/motion';
import { CreateGroupDialog } from '../dialogs';
import { convGroupMenuItems } from '../groups/convGroupMenu';
import { convGroupRows, friendGroupRows } from '../groups/groupRows';
import { useConfirmedDeletion } from '../groups/useConfirmedDeletion';
import { useGroupCreation } from '../groups/useGroupCreation';
import { useGroupRename } from '../groups/useGroupRename';
import { FriendDeleteConfirm, GroupDeleteConfirm, type GroupTarget } from './ContactsConfirms';
import { ContactsHeaderBar } from './ContactsHeaderBar';
import { ContactsSide } from './ContactsSide';
import {
  ALL_GROUP_CHATS,
  chatsOfConvGroup,
  contactSearchResults,
  contactsHeader,
  fallbackView,
  friendRowsOf,
  groupChatsOf,
  INITIAL_VIEW,
  viewKey,
  type ContactsView,
  type FriendRow,
} from './contactsView';
import { FriendsTable } from './FriendsTable';
import { GroupChatsTable } from './GroupChatsTable';
import { GroupNoticesView } from './GroupNoticesView';
import { NewFriendsView } from './NewFriendsView';
import { ProfileDrawer } from './ProfileDrawer';

export interface ContactsPageProps {
  /** True while the shell shows this module; hidden, the page draws no news of the store. */
  active?: boolean;
  onNavigate: Navigate;
}

interface MenuAt {
  x: number;
  y: number;
  id: string;
}

const ignore = () => undefined;

const pickFriends = (s: ChatStoreValue) => s.friends;
// A list of the same chats is the same selection, so news in other chats leaves the page alone.
const pickGroupChats = (s: ChatStoreValue) => groupChatsOf(s.conversations);
const pickPage = (s: ChatStoreValue) => ({
  getUser: s.getUser,
  groups: s.groups,
  convGroups: s.convGroups,
  convGroupIdsOf: s.convGroupIdsOf,
  groupIdsOf: s.groupIdsOf,
  remarks: s.remarks,
  meId: s.meId,
  pendingIncomingCount: s.pendingIncomingCount,
  joinReqBadgeTotal: s.joinReqBadgeTotal,
  noticeCount: s.groupNotices?.length ?? null,
  createGroup: s.createGroup,
  createConvGroup: s.createConvGroup,
  renameGroup: s.renameGroup,
  renameConvGroup: s.renameConvGroup,
  deleteGroup: s.deleteGroup,
  deleteConvGroup: s.deleteConvGroup,
  reorderGroups: s.reorderGroups,
  reorderConvGroups: s.reorderConvGroups,
  addToGroup: s.addToGroup,
  removeFromGroup: s.removeFromGroup,
  assignConvToGroup: s.assignConvToGroup,
  unassignConvFromGroup: s.unassignConvFromGroup,
  removeFriend: s.removeFriend,
  setFriendRemark: s.setFriendRemark,
  selectConversation: s.selectConversation,
  openConversationWith: s.openConversationWith,
});

export function ContactsPage({ active = true, onNavigate }: ContactsPageProps) {
  const store = useChatSelectorWhile(active, pickPage);
  const friends = useChatSelectorWhile(active, pickFriends);
  const groupChats = useChatSelectorWhile(active, pickGroupChats);
  const { getUser, groups, convGroups, convGroupIdsOf, remarks } = store;

  const [view, setView] = useState<ContactsView>(INITIAL_VIEW);
  const [searchText, setSearchText] = useState('');
  const [drawer, setDrawer] = useState<{ userId: string | null; open: boolean }>({ userId: null, open: false });
  const [friendMenu, setFriendMenu] = useState<MenuAt | null>(null);
  const [chatMenu, setChatMenu] = useState<MenuAt | null>(null);
  const [remarkSignal, setRemarkSignal] = useState(0);
  const [createGroupChatOpen, setCreateGroupChatOpen] = useState(false);

  const friendRows = useMemo(() => friendRowsOf(friends, getUser), [friends, getUser]);
  const friendGroupList = useMemo(() => friendGroupRows(groups), [groups]);
  const convGroupList = useMemo(
    () => convGroupRows(convGroups, groupChats, convGroupIdsOf),
    [convGroups, groupChats, convGroupIdsOf],
  );

  const drawerFriend = friendRows.find((row) => row.id === drawer.userId) ?? null;
  // A friend removed elsewhere keeps the drawer's last data, without the friend actions.
  const [lastDrawerRow, setLastDrawerRow] = useState<FriendRow | null>(null);
  if (drawerFriend !== null && drawerFriend !== lastDrawerRow) setLastDrawerRow(drawerFriend);
  const drawerRow = drawerFriend ?? (lastDrawerRow?.id === drawer.userId ? lastDrawerRow : null);

  const closeDrawer = useCallback(() => setDrawer((current) => ({ ...current, open: false })), []);
  const openDrawer = useCallback((userId: string) => setDrawer({ userId, open: true }), []);

  const friendCreation = useGroupCreation(store.createGroup);
  const assignNewConvGroup = useCallback(
    (group: { id: string }, convId: string) => {
      store.assignConvToGroup(convId, group.id).catch(ignore);
    },
    [store.assignConvToGroup],
  );
  const convCreation = useGroupCreation(store.createConvGroup, assignNewConvGroup);
  const rename = useGroupRename((kind, id, name) =>
    kind === 'friend' ? store.renameGroup(id, name) : store.renameConvGroup(id, name),
  );

  const switchView = (next: ContactsView) => {
    setView(next);
    closeDrawer();
    rename.cancel();
    friendCreation.clearError();
    convCreation.clearError();
    setFriendMenu(null);
    setChatMenu(null);
  };

  const groupDeletion = useConfirmedDeletion<GroupTarget>(
    (target) => (target.kind === 'friend' ? store.deleteGroup(target.id) : store.deleteConvGroup(target.id)),
    (target) => switchView(target.kind === 'friend' ? INITIAL_VIEW : ALL_GROUP_CHATS),
  );
  const friendDeletion = useConfirmedDeletion<FriendRow>((friend) => store.removeFriend(friend.id), closeDrawer);

  const fallback = fallbackView(view, groups, convGroups);
  useEffect(() => {
    if (fallback === null) return;
    setView(fallback);
    closeDrawer();
  }, [fallback, closeDrawer]);

  const contentRef = useRef<HTMLDivElement>(null);
  const shownViewKey = useRef(viewKey(view));
  useLayoutEffect(() => {
    const key = viewKey(view);
    if (key === shownViewKey.current) return;
    shownViewKey.current = key;
    if (contentRef.current) fadeIn(contentRef.current);
  }, [view]);

  const viewedFriendGroup = view.kind === 'friend-group' ? groups.find((group) => group.id === view.id) : undefined;
  const viewedConvGroup =
    view.kind === 'groups' && view.groupId !== null ? convGroups.find((group) => group.id === view.groupId) : undefined;
  const shownChats =
    view.kind === 'groups' && view.groupId !== null ? chatsOfConvGroup(groupChats, view.groupId, convGroupIdsOf) : groupChats;
  const viewedGroup: GroupTarget | null = viewedFriendGroup
    ? { kind: 'friend', id: viewedFriendGroup.id, name: viewedFriendGroup.name }
    : viewedConvGroup
      ? { kind: 'conv', id: viewedConvGroup.id, name: viewedConvGroup.name }
      : null;

  const header = contactsHeader(view, {
    pendingIncomingCount: store.pendingIncomingCount,
    noticeCount: store.noticeCount,
    friendCount: friendRows.length,
    groupChatCount: groupChats.length,
    group: viewedFriendGroup
      ? { name: viewedFriendGroup.name, count: viewedFriendGroup.friends.length }
      : viewedConvGroup
        ? { name: viewedConvGroup.name, count: shownChats.length }
        : null,
  });

  const openFriendMenu = (event: MouseEvent, id: string) => {
    setChatMenu(null);
    setFriendMenu({ x: event.clientX, y: event.clientY, id });
  };
  const openChatMenu = (event: MouseEvent, id: string) => {
    setFriendMenu(null);
    setChatMenu({ x: event.clientX, y: event.clientY, id });
  };

  const sendMessageToChat = (convId: string) => {
    closeDrawer();
    onNavigate('messenger');
    store.selectConversation(convId);
  };

  const content = () => {
    switch (view.kind) {
      case 'friend-requests':
        return <NewFriendsView />;
      case 'group-notices':
        return <GroupNoticesView />;
      case 'friends':
      case 'friend-group': {
        const inGroup = viewedFriendGroup ? new Set(viewedFriendGroup.friends.map((friend) => friend.id)) : null;
        return (
          <FriendsTable
            friends={inGroup ? friendRows.filter((row) => inGroup.has(row.id)) : friendRows}
            selectedId={drawer.open ? drawer.userId : null}
            drawerOpen={drawer.open}
            onSelect={openDrawer}
            onCtxMenu={openFriendMenu}
            emptyText={
              view.kind === 'friends'
                ? '还没有好友，去「新的好友」搜索添加'
                : '该分组暂无好友，可在好友资料里勾选把好友加入此分组'
            }
          />
        );
      }
      case 'groups':
        return (
          <GroupChatsTable
            chats={shownChats}
            meId={store.meId}
            groupName={viewedConvGroup?.name ?? null}
            menuConvId={chatMenu?.id ?? null}
            onSendMessage={sendMessageToChat}
            onCtxMenu={openChatMenu}
            onCreateGroup={() => setCreateGroupChatOpen(true)}
          />
        );
    }
  };

  const menuFriend = friendMenu ? friendRows.find((row) => row.id === friendMenu.id) : undefined;
  const isFriend = drawerFriend !== null;
  const drawerId = drawer.userId;

  return (
    <div className="ct-page">
      <ContactsSide
        view={view}
        searchText={searchText}
        onSearchText={setSearchText}
        searchResults={contactSearchResults(friendRows, searchText)}
        onOpenFriend={openDrawer}
        onSwitch={switchView}
        pendingIncomingCount={store.pendingIncomingCount}
        joinReqBadgeTotal={store.joinReqBadgeTotal}
        friendGroups={{
          title: '好友分组',
          creation: friendCreation,
          groups: friendGroupList,
          totalCount: friendRows.length,
          allSelected: view.kind === 'friends',
          selectedId: view.kind === 'friend-group' ? view.id : null,
          onSelectAll: () => switchView(INITIAL_VIEW),
          onSelect: (id) => switchView({ kind: 'friend-group', id }),
          onReorder: (order) => void store.reorderGroups(order).catch(ignore),
        }}
        convGroups={{
          title: '群组',
          creation: convCreation,
          groups: convGroupList,
          totalCount: groupChats.length,
          allLabel: '我的群聊',
          allSelected: view.kind === 'groups' && view.groupId === null,
          selectedId: view.kind === 'groups' ? view.groupId : null,
          onSelectAll: () => switchView(ALL_GROUP_CHATS),
          onSelect: (groupId) => switchView({ kind: 'groups', groupId }),
          onReorder: (order) => void store.reorderConvGroups(order).catch(ignore),
        }}
      />
      <main className="ct-main">
        <ContactsHeaderBar
          header={header}
          rename={{
            active: viewedGroup !== null && rename.target?.id === viewedGroup.id,
            text: rename.text,
            onText: rename.setText,
            onCommit: () => rename.commit(viewedGroup?.name ?? ''),
            onCancel: rename.cancel,
          }}
          onAddFriend={() => switchView({ kind: 'friend-requests' })}
          onCreateGroupChat={() => setCreateGroupChatOpen(true)}
          onStartRename={() => viewedGroup && rename.start(viewedGroup.kind, viewedGroup.id, viewedGroup.name)}
          onDeleteGroup={() => viewedGroup && groupDeletion.ask(viewedGroup)}
        />
        <div ref={contentRef} className="ct-content" data-view={viewKey(view)}>
          {content()}
        </div>
      </main>
      <ProfileDrawer
        user={drawerRow}
        userId={drawerId}
        open={drawer.open && drawerRow !== null}
        onClose={closeDrawer}
        groups={groups}
        memberGroupIds={drawerId !== null ? store.groupIdsOf(drawerId) : []}
        remark={drawerId !== null ? (remarks[drawerId] ?? '') : ''}
        remarkEditSignal={remarkSignal}
        {...(isFriend && drawerId !== null
          ? {
              onSendMessage: () => {
                closeDrawer();
                store
                  .openConversationWith(drawerId)
                  .then(() => onNavigate('messenger'))
                  .catch(ignore);
              },
              onToggleGroup: (groupId: string, member: boolean) => {
                const change = member ? store.addToGroup(drawerId, groupId) : store.removeFromGroup(drawerId, groupId);
                change.catch(ignore);
              },
              onSaveRemark: (remark: string) => void store.setFriendRemark(drawerId, remark).catch(ignore),
              onRemoveFriend: () => drawerFriend && friendDeletion.ask(drawerFriend),
            }
          : {})}
      />

      {friendMenu && menuFriend ? (
        <ContextMenu
          x={friendMenu.x}
          y={friendMenu.y}
          onClose={() => setFriendMenu(null)}
          items={[
            {
              key: 'remark',
              label: '设置备注',
              onClick: () => {
                openDrawer(menuFriend.id);
                setRemarkSignal((signal) => signal + 1);
              },
            },
            { key: 'delete', label: '删除好友', divider: true, danger: true, onClick: () => friendDeletion.ask(menuFriend) },
          ]}
        />
      ) : null}
      {chatMenu ? (
        <ContextMenu
          x={chatMenu.x}
          y={chatMenu.y}
          onClose={() => setChatMenu(null)}
          items={convGroupMenuItems(convGroups, convGroupIdsOf(chatMenu.id), {
            onToggle: (groupId, carried) => {
              const change = carried
                ? store.unassignConvFromGroup(chatMenu.id, groupId)
                : store.assignConvToGroup(chatMenu.id, groupId);
              change.catch(ignore);
            },
            onCreateNew: () => {
              setSearchText('');
              convCreation.open(chatMenu.id);
            },
          })}
        />
      ) : null}

      <CreateGroupDialog open={createGroupChatOpen} onClose={() => setCreateGroupChatOpen(false)} />
      <FriendDeleteConfirm deletion={friendDeletion} />
      <GroupDeleteConfirm deletion={groupDeletion} />
    </div>
  );
}
