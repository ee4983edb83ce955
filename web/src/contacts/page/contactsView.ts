// The contacts page's rules: which view is shown, what falls back when a group disappears, the
// friend rows with their display names, the contact search and the main header of each view.

import type { Conversation, ConversationGroup, User } from '../../messaging/api';
import type { FriendGroupView, UserView } from '../../messaging/store';

export type ContactsView =
  | { kind: 'friends' }
  | { kind: 'friend-requests' }
  | { kind: 'group-notices' }
  | { kind: 'friend-group'; id: string }
  /** `groupId` null: all group chats. */
  | { kind: 'groups'; groupId: string | null };

export const INITIAL_VIEW: ContactsView = { kind: 'friends' };
export const ALL_GROUP_CHATS: ContactsView = { kind: 'groups', groupId: null };

/** A friend as the page shows it: `name` is the display name (remark first), `realName` the user's own. */
export type FriendRow = User & { realName: string };

export function friendRowsOf(friends: readonly User[], getUser: (id: string) => UserView): FriendRow[] {
  return friends.map((friend) => ({ ...friend, name: getUser(friend.id).name, realName: friend.name }));
}

export function sameView(a: ContactsView, b: ContactsView): boolean {
  return viewKey(a) === viewKey(b);
}

/** One text per view, so a change of view can be noticed by comparing texts. */
export function viewKey(view: ContactsView): string {
  switch (view.kind) {
    case 'friend-group':
      return `friend-group:${view.id}`;
    case 'groups':
      return `groups:${view.groupId ?? ''}`;
    default:
      return view.kind;
  }
}

/**
 * The view to switch to when the group being viewed no longer exists: the all friends view for a
 * friend group, all group chats for a conversation group. Null when the view still stands.
 */
export function fallbackView(
  view: ContactsView,
  groups: readonly FriendGroupView[],
  convGroups: readonly ConversationGroup[],
): ContactsView | null {
  if (view.kind === 'friend-group' && !groups.some((group) => group.id === view.id)) return INITIAL_VIEW;
  if (view.kind === 'groups' && view.groupId !== null && !convGroups.some((group) => group.id === view.groupId)) {
    return ALL_GROUP_CHATS;
  }
  return null;
}

function emailLocalPart(email: string): string {
  const at = email.indexOf('@');
  return at < 0 ? email : email.slice(0, at);
}

/**
 * Names match with their letter case kept; the e-mail address up to its at sign matches without
 * regard to case. `text` is already trimmed and not empty.
 */
export function matchesContactSearch(row: FriendRow, text: string): boolean {
  if (row.name.includes(text) || row.realName.includes(text)) return true;
  if (!row.email) return false;
  return emailLocalPart(row.email).toLowerCase().includes(text.toLowerCase());
}

/** The friends found by the side column's search, or null while the search text is blank. */
export function contactSearchResults(rows: readonly FriendRow[], searchText: string): FriendRow[] | null {
  const text = searchText.trim();
  if (text === '') return null;
  return rows.filter((row) => matchesContactSearch(row, text));
}

export function groupChatsOf(conversations: readonly Conversation[]): Conversation[] {
  return conversations.filter((conversation) => conversation.type === 'group');
}

export function chatsOfConvGroup(
  groupChats: readonly Conversation[],
  groupId: string,
  convGroupIdsOf: (convId: string) => readonly string[],
): Conversation[] {
  return groupChats.filter((chat) => convGroupIdsOf(chat.id).includes(groupId));
}

export type HeaderAction = 'add-friend' | 'create-group' | 'manage-group' | null;

export interface ContactsHeader {
  breadcrumb: string;
  title: string;
  count: string | null;
  action: HeaderAction;
}

/** What the main header needs to know besides the view. */
export interface HeaderFacts {
  pendingIncomingCount: number;
  /** The loaded group notices, null before the first load. */
  noticeCount: number | null;
  friendCount: number;
  groupChatCount: number;
  /** The viewed friend or conversation group, when the view is one. */
  group: { name: string; count: number } | null;
}

const pendingText = (count: number) => `${count} 条待处理申请`;

export function contactsHeader(view: ContactsView, facts: HeaderFacts): ContactsHeader {
  switch (view.kind) {
    case 'friend-requests':
      return {
        breadcrumb: '通知 / 新的好友',
        title: '新的好友',
        count: facts.pendingIncomingCount > 0 ? pendingText(facts.pendingIncomingCount) : null,
        action: null,
      };
    case 'group-notices':
      return {
        breadcrumb: '通知 / 群通知',
        title: '群通知',
        count: facts.noticeCount ? pendingText(facts.noticeCount) : null,
        action: null,
      };
    case 'friends':
      return { breadcrumb: '好友 / 我的好友', title: '我的好友', count: `共 ${facts.friendCount} 人`, action: 'add-friend' };
    case 'friend-group': {
      const name = facts.group?.name ?? '';
      return {
        breadcrumb: `好友分组 / ${name}`,
        title: name,
        count: `共 ${facts.group?.count ?? 0} 人`,
        action: 'manage-group',
      };
    }
    case 'groups': {
      if (view.groupId === null) {
        return {
          breadcrumb: '群组 / 我的群聊',
          title: '我的群聊',
          count: `共 ${facts.groupChatCount} 个群聊`,
          action: 'create-group',
        };
      }
      const name = facts.group?.name ?? '';
      return {
        breadcrumb: `群组 / ${name}`,
        title: name,
        count: `共 ${facts.group?.count ?? 0} 个群聊`,
        action: 'manage-group',
      };
    }
  }
}
