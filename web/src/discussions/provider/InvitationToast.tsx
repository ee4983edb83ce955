import { Avatar } from '../../account/avatar/Avatar';
import type { PendingInvitation } from './roomView';

export interface InvitationToastProps {
  invitation: PendingInvitation;
  onIgnore: () => void;
  onJoin: () => void;
}

/** An invitation to another room; it stays until answered. */
export function InvitationToast({ invitation, onIgnore, onJoin }: InvitationToastProps) {
  const { from, discussion } = invitation;
  return (
    <div className="kit-popover dsc-invite" role="alertdialog" aria-label="讨论邀请">
      <Avatar name={from.name} color={from.avatarColor ?? 'var(--avatar-neutral)'} size={40} userId={from.id} />
      <div className="dsc-invite-body">
        <div className="dsc-invite-line ellipsis">{`${from.name} 邀请你加入讨论`}</div>
        <div className="dsc-invite-title ellipsis">{discussion.title}</div>
        <div className="dsc-invite-actions">
          <button type="button" className="btn-plain" onClick={onIgnore}>
            忽略
          </button>
          <button type="button" className="btn-primary" onClick={onJoin}>
            加入
          </button>
        </div>
      </div>
    </div>
  );
}
