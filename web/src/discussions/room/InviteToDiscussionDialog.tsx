import clsx from 'clsx';
import { Circle, CircleCheck } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import { failureText, toggleSelection } from '../../contacts/dialogs/dialogRules';
import { FriendAvatar } from '../../contacts/page/FriendAvatar';
import type { User, UserRef } from '../../messaging/api';
import { useChatSelector } from '../../messaging/store';
import { Modal } from '../../kit';
import { EntryDialogEnd } from '../lobby/EntryDialogEnd';
import { useDiscussion } from '../provider/useDiscussion';

export interface InviteToDiscussionDialogProps {
  open: boolean;
  onClose: () => void;
}

/** Friends who are not in the room yet, in friend order. */
export function inviteCandidates(friends: readonly User[], participants: readonly UserRef[]): User[] {
  const inside = new Set(participants.map((peer) => peer.id));
  return friends.filter((friend) => !inside.has(friend.id));
}

export function inviteButtonText(selectedCount: number): string {
  return selectedCount > 0 ? `邀请(${selectedCount})` : '邀请';
}

/** Invites friends into the room; it closes once the server took the invitation, and shows a refusal. */
export function InviteToDiscussionDialog({ open, onClose }: InviteToDiscussionDialogProps) {
  const { friends, getUser } = useChatSelector((s) => ({ friends: s.friends, getUser: s.getUser }));
  const { participants, invite } = useDiscussion();
  const [selected, setSelected] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);
  const session = useRef(0);

  useLayoutEffect(() => {
    if (!open) return;
    session.current += 1;
    running.current = false;
    setSelected([]);
    setBusy(false);
    setError(null);
  }, [open]);

  const candidates = inviteCandidates(friends, participants);

  const send = async () => {
    if (running.current || selected.length === 0) return;
    running.current = true;
    const mine = session.current;
    setBusy(true);
    setError(null);
    try {
      await invite(selected);
      if (mine === session.current) onClose();
    } catch (refusal) {
      if (mine === session.current) setError(failureText(refusal, '邀请失败，请重试'));
    } finally {
      if (mine === session.current) {
        running.current = false;
        setBusy(false);
      }
    }
  };

  return (
    <Modal open={open} title="邀请好友" onClose={onClose} canClose={!busy} cardClassName="dlob-dialog droom-invite">
      <div className="droom-invite-list scroll-area">
        {candidates.length === 0 ? (
          <div className="dlob-empty">没有可邀请的好友</div>
        ) : (
          candidates.map((friend) => {
            const chosen = selected.includes(friend.id);
            const name = getUser(friend.id).name;
            return (
              <button
                key={friend.id}
                type="button"
                className={clsx('kit-row droom-invite-row', chosen && 'is-chosen')}
                role="checkbox"
                aria-checked={chosen}
                aria-label={name}
                disabled={busy}
                onClick={() => setSelected((current) => toggleSelection(current, friend.id))}
              >
                <FriendAvatar friend={{ ...friend, name, realName: friend.name }} size={36} />
                <span className="droom-invite-name">{name}</span>
                {chosen ? <CircleCheck className="droom-check is-on" size={20} aria-hidden /> : <Circle className="droom-check" size={20} aria-hidden />}
              </button>
            );
          })
        )}
      </div>
      <EntryDialogEnd
        error={error}
        busy={busy}
        label={inviteButtonText(selected.length)}
        busyLabel="发送中…"
        submitDisabled={selected.length === 0}
        onCancel={onClose}
        onSubmit={() => void send()}
      />
    </Modal>
  );
}
