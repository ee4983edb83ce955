import { UserX } from 'lucide-react';
import { useState } from 'react';
import type { User, UserRelation } from '../../messaging';
import { useChatSelector } from '../../messaging/store';
import { Modal } from '../../kit';
import { rowActionErrorText } from '../../kit/rowActionError';
import { Avatar } from '../avatar/Avatar';
import { CARD_FRIEND_GREETING, handleOf, profileActionFor, relationAfterRequest } from './profileRules';
import { useProfileUser } from './useProfileUser';

export interface UserProfileDialogProps {
  /** The user shown; null closes the dialog. */
  userId: string | null;
  onClose: () => void;
  /** Called after "发消息" has opened the conversation. */
  onOpenedChat?: () => void;
}

/** Anyone's profile, with the one action their relation to me allows. */
export function UserProfileDialog({ userId, onClose, onOpenedChat }: UserProfileDialogProps) {
  const profile = useProfileUser(userId);
  const { load } = profile;
  // Whether an action runs, per shown user: a new user starts idle.
  const [busyIn, setBusyIn] = useState<number | null>(null);
  const acting = busyIn === profile.session;
  return (
    <Modal open={userId !== null} title="个人资料" onClose={onClose} canClose={!acting} cardClassName="upd-card">
      <div className="upd-body">
        {load.status === 'loading' && <div className="upd-state">加载中…</div>}
        {load.status === 'failed' && (
          <div className="upd-state upd-failed">
            <UserX size={36} aria-hidden />
            <span>{load.error}</span>
          </div>
        )}
        {load.status === 'loaded' && (
          <ProfileView
            key={profile.session}
            user={load.user}
            relation={load.relation}
            onRelation={profile.setRelation}
            acting={acting}
            onActing={(running) => setBusyIn(running ? profile.session : null)}
            onClose={onClose}
            onOpenedChat={onOpenedChat}
          />
        )}
      </div>
    </Modal>
  );
}

interface ProfileViewProps {
  user: User;
  relation: UserRelation | null;
  onRelation: (relation: UserRelation) => void;
  acting: boolean;
  onActing: (running: boolean) => void;
  onClose: () => void;
  onOpenedChat?: () => void;
}

function ProfileView({ user, relation, onRelation, acting, onActing, onClose, onOpenedChat }: ProfileViewProps) {
  const { openConversationWith, sendFriendRequest } = useChatSelector((s) => ({ openConversationWith: s.openConversationWith, sendFriendRequest: s.sendFriendRequest }));
  const [error, setError] = useState('');
  const action = profileActionFor(relation);
  const handle = handleOf(user.displayUsername, user.username);

  const run = async (step: () => Promise<void>) => {
    if (acting) return;
    onActing(true);
    setError('');
    try {
      await step();
    } catch (failure) {
      setError(rowActionErrorText(failure));
    } finally {
      onActing(false);
    }
  };

  const sendMessage = () =>
    run(async () => {
      await openConversationWith(user.id);
      onClose();
      onOpenedChat?.();
    });
  const addFriend = () =>
    run(async () => {
      onRelation(relationAfterRequest(await sendFriendRequest(user.id, CARD_FRIEND_GREETING)));
    });

  return (
    <div className="upd-profile">
      <Avatar name={user.name} color={user.avatarColor} size={64} userId={user.id} online={user.online} />
      <div className="upd-name">{user.name}</div>
      {handle !== '' && <div className="upd-handle">{handle}</div>}
      {user.signature ? <div className="upd-signature">{user.signature}</div> : null}
      <div className="upd-actions">
        {action === 'message' && (
          <button type="button" className="btn-primary" disabled={acting} onClick={() => void sendMessage()}>
            发消息
          </button>
        )}
        {action === 'addFriend' && (
          <button type="button" className="btn-primary" disabled={acting} onClick={() => void addFriend()}>
            加好友
          </button>
        )}
        {action === 'requested' && (
          <button type="button" className="btn-plain" disabled>
            已发送申请
          </button>
        )}
      </div>
      {error !== '' && (
        <p className="upd-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
