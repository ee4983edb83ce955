// The group's settings beside the chat: profile, announcement, switches, join requests and
// members for everyone to see, with what my role lets me change; invitations and leaving.

import { ChevronLeft, LogOut, Trash2 } from 'lucide-react';
import { lazy, Suspense, useCallback, useEffect, useMemo, useState } from 'react';
import type { Conversation } from '../../messaging';
import { useChatReader, useChatSelector, type ChatStoreValue } from '../../messaging/store';
import { useAnimatedClose, useOpenedOnce } from '../../kit';
import { AnnouncementSection } from './AnnouncementSection';
import { confirmationContent, type Confirmation } from './confirmations';
import { ConfirmOverlay } from './ConfirmOverlay';
import { InviteView } from './InviteView';
import { JoinRequestsSection } from './JoinRequestsSection';
import { MembersSection } from './MembersSection';
import { inviteCandidates } from './people';
import { ProfileSection } from './ProfileSection';
import { isManagerRole, myRoleOf, sortMembers } from './roles';
import { SessionSection } from './SessionSection';
import { SidePanel } from './SidePanel';
import { fadePanelMask } from './sidePanelMotion';

// The QR library is fetched when a group's QR dialog is first opened.
const GroupQrDialog = lazy(() => import('./GroupQrDialog').then((m) => ({ default: m.GroupQrDialog })));

export interface GroupSettingsPanelProps {
  convId: string;
  onClose: () => void;
}

export function GroupSettingsPanel({ convId, onClose }: GroupSettingsPanelProps) {
  const pickConversation = useCallback((s: ChatStoreValue) => s.conversations.find((entry) => entry.id === convId), [convId]);
  const conversation = useChatSelector(pickConversation);
  const { close } = useAnimatedClose(onClose, (done) => fadePanelMask('other', done));
  if (!conversation || conversation.type !== 'group') return null;
  // Keyed by the conversation: another group starts from a fresh panel.
  return <GroupSettings key={convId} conversation={conversation} onClose={close} />;
}

/** Picks the records of one group that its settings show. */
function createPickGroup(convId: string) {
  return (s: ChatStoreValue) => ({
    meId: s.meId,
    loaded: s.members[convId],
    requests: s.joinRequests[convId],
    badge: s.joinReqBadge[convId] ?? 0,
    friends: s.friends,
    getUser: s.getUser,
    loadMembers: s.loadMembers,
    loadJoinRequests: s.loadJoinRequests,
    clearJoinReqBadge: s.clearJoinReqBadge,
  });
}

function GroupSettings({ conversation, onClose }: { conversation: Conversation; onClose: () => void }) {
  const convId = conversation.id;
  const pickGroup = useMemo(() => createPickGroup(convId), [convId]);
  const { meId, loaded, requests, badge, friends, getUser, loadMembers, loadJoinRequests, clearJoinReqBadge } =
    useChatSelector(pickGroup);
  const read = useChatReader();
  const [view, setView] = useState<'main' | 'invite'>('main');
  const [loadFailed, setLoadFailed] = useState(false);
  const [confirmation, setConfirmation] = useState<Confirmation | null>(null);
  const [qrOpen, setQrOpen] = useState(false);
  const qrUsed = useOpenedOnce(qrOpen);

  const members = useMemo(() => (loaded ? sortMembers(loaded) : undefined), [loaded]);
  const myRole = myRoleOf(conversation, meId, loaded);
  const manager = isManagerRole(myRole);
  const memberCount = loaded?.length ?? conversation.memberCount ?? 0;

  useEffect(() => {
    let current = true;
    loadMembers(convId).catch(() => {
      if (current) setLoadFailed(true);
    });
    return () => {
      current = false;
    };
  }, [convId, loadMembers]);

  useEffect(() => {
    if (manager) loadJoinRequests(convId).catch(() => undefined);
  }, [convId, manager, loadJoinRequests]);

  useEffect(() => {
    if (requests !== undefined && badge > 0) clearJoinReqBadge(convId);
  }, [convId, requests, badge, clearJoinReqBadge]);

  const candidates = useMemo(
    () => (loaded ? inviteCandidates(friends, new Set(loaded.map((member) => member.id)), getUser) : null),
    [loaded, friends, getUser],
  );

  const runConfirmation = async (open: Confirmation) => {
    if (open.kind === 'quit') {
      if (meId === null) return;
      await read().removeMember(convId, meId);
      onClose();
    } else if (open.kind === 'dissolve') {
      await read().dissolveGroup(convId);
      onClose();
    } else {
      await read().transferOwner(convId, open.memberId);
      setConfirmation(null);
    }
  };

  const inviting = view === 'invite';
  return (
    <SidePanel
      title={inviting ? '邀请好友' : '群设置'}
      ariaLabel="群设置"
      dimBackground={false}
      onClose={onClose}
      headLeft={
        inviting ? (
          <button type="button" className="icon-btn" title="返回" aria-label="返回" onClick={() => setView('main')}>
            <ChevronLeft size={18} />
          </button>
        ) : undefined
      }
    >
      {inviting ? (
        <InviteView convId={convId} candidates={candidates} loadFailed={loadFailed} onDone={() => setView('main')} />
      ) : (
        <>
          <div className="msg-group-body">
            <ProfileSection conversation={conversation} manager={manager} memberCount={memberCount} />
            <AnnouncementSection convId={convId} announcement={conversation.announcement} manager={manager} />
            <SessionSection conversation={conversation} manager={manager} onOpenQr={() => setQrOpen(true)} />
            {manager && requests !== undefined && requests.length > 0 && (
              <JoinRequestsSection convId={convId} requests={requests} />
            )}
            <MembersSection
              convId={convId}
              members={members}
              loadFailed={loadFailed}
              memberCount={memberCount}
              myRole={myRole}
              meId={meId}
              onTransfer={(memberId, memberName) => setConfirmation({ kind: 'transfer', memberId, memberName })}
              onInvite={() => setView('invite')}
            />
          </div>
          <div className="msg-group-foot">
            <button type="button" className="msg-group-quit" onClick={() => setConfirmation({ kind: 'quit' })}>
              <LogOut size={16} />
              退出群聊
            </button>
            {myRole === 'owner' && (
              <button type="button" className="msg-group-quit" onClick={() => setConfirmation({ kind: 'dissolve' })}>
                <Trash2 size={16} />
                解散群聊
              </button>
            )}
          </div>
        </>
      )}
      {confirmation && (
        <ConfirmOverlay
          key={confirmation.kind}
          content={confirmationContent(confirmation, { iAmOwner: myRole === 'owner', memberCount })}
          onConfirm={() => runConfirmation(confirmation)}
          onCancel={() => setConfirmation(null)}
        />
      )}
      {conversation.joinCode && qrUsed && (
        <Suspense fallback={null}>
          <GroupQrDialog
            open={qrOpen}
            onClose={() => setQrOpen(false)}
            groupName={conversation.name}
            avatarColor={conversation.avatarColor}
            avatarUrl={conversation.avatarUrl}
            joinCode={conversation.joinCode}
          />
        </Suspense>
      )}
    </SidePanel>
  );
}
