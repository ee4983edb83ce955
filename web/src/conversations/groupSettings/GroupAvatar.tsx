import { Avatar } from '../../account/avatar/Avatar';
import type { Conversation } from '../../messaging';
import { groupGlyph } from '../../theme/format';
import { NEUTRAL_AVATAR_COLOR } from '../list/ConversationAvatar';

/** A group's square tile: its image when set, else its glyph. */
export function GroupAvatar({
  group,
  size,
}: {
  group: Pick<Conversation, 'name' | 'avatarColor' | 'avatarUrl'>;
  size: number;
}) {
  return (
    <Avatar
      name={group.name}
      color={group.avatarColor ?? NEUTRAL_AVATAR_COLOR}
      emoji={groupGlyph(group.name)}
      imageUrl={group.avatarUrl ?? undefined}
      size={size}
    />
  );
}
