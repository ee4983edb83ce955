import { Avatar } from '../../account/avatar/Avatar';
import type { ChatListEntry } from './chatListEntry';

export const NEUTRAL_AVATAR_COLOR = 'var(--avatar-neutral)';
const SIZE = 42;

/** A peer's photo with the presence dot, or a group's image or glyph. */
export function ConversationAvatar({ chat }: { chat: ChatListEntry }) {
  const color = chat.avatarColor ?? NEUTRAL_AVATAR_COLOR;
  if (chat.type === 'p2p' && chat.peerId !== undefined) {
    return (
      <Avatar
        name={chat.name}
        ownName={chat.peerName}
        color={color}
        userId={chat.peerId}
        size={SIZE}
        online={chat.peerOnline ?? false}
      />
    );
  }
  return (
    <Avatar
      name={chat.name}
      color={color}
      emoji={chat.avatarEmoji}
      imageUrl={chat.avatarUrl ?? undefined}
      size={SIZE}
    />
  );
}
