import clsx from 'clsx';
import { Circle, CircleCheck } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import { toggleSelection } from '../../contacts/dialogs/dialogRules';
import type { User, UserRef } from '../../messaging/api';
import { useChatStore } from '../../messaging/store';
import { Modal } from '../../shell/kit';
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

export function inviteButtonText(selectedCount: number, busy: boolean): string {
  if (busy) return '发送中…';
  return selectedCount > 0 ? `邀请(${selectedCount})` : '邀请';
}

/** Invites friends into the room; it closes once the invitation is sent, whatever the answer. */
export function InviteToDiscussionDialog({ open, onClose }: InviteToDiscussionDialogProps) {
  const { friends, getUser } = useChatStore();
  const { participants, invite } = useDiscussion();
  const [selected, setSelected] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const session = useRef(0);

  useLayoutEffect(() => {
    if (!open) return;
    session.current += 1;
    running.current = false;
    setSelected([]);
    setBusy(false);
  }, [open]);

  const candidates = inviteCandidates(friends, participants);

  const send = async () => {
    if (running.current || selected.length === 0) return;
    running.current = true;
    const mine = session.current;
    setBusy(true);
    try {
      await invite(selected);
    } catch {
      // The room view has no place for the refusal; the dialog closes all the same.
    } finally {
      if (mine === session.current) {
        running.current = false;
        setBusy(false);
        onClose();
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
                className={clsx('droom-invite-row', chosen && 'is-chosen')}
                role="checkbox"
                aria-checked={chosen}
                aria-label={name}
                disabled={busy}
                onClick={() => setSelected((current) => toggleSelection(current, friend.id))}
              >
                <Avatar name={name} color={friend.avatarColor} userId={friend.id} size={36} online={friend.online} />
                <span className="droom-invite-name">{name}</span>
                {chosen ? <CircleCheck className="droom-check is-on" size={20} aria-hidden /> : <Circle className="droom-check" size={20} aria-hidden />}
              </button>
            );
          })
        )}
      </div>
      <div className="dlob-footer">
        <button type="button" className="btn-plain" disabled={busy} onClick={onClose}>
          取消
        </button>
        <button type="button" className="btn-primary" disabled={busy || selected.length === 0} onClick={() => void send()}>
          {inviteButtonText(selected.length, busy)}
        </button>
      </div>
    </Modal>
  );
}
