import { Avatar } from '../../account/avatar/Avatar';
import type { FriendRow } from './contactsView';

/** A friend's photo with the presence dot, its letter from the friend's own name like the photo's. */
export function FriendAvatar({ friend, size }: { friend: FriendRow; size: number }) {
  const { id, name, realName, avatarColor, online } = friend;
  return <Avatar name={name} ownName={realName} color={avatarColor} userId={id} size={size} online={online} />;
}
