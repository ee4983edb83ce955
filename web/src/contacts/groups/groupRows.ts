// The rows of the two group lists with their counts.

import type { Conversation, ConversationGroup } from '../../messaging/api';
import type { FriendGroupView } from '../../messaging/store';

export interface GroupRow {
  id: string;
  name: string;
  count: number;
}

export function friendGroupRows(groups: readonly FriendGroupView[]): GroupRow[] {
  return groups.map((group) => ({ id: group.id, name: group.name, count: group.friends.length }));
}

/** Counted over group chats only: a one-to-one chat that carries a group does not count. */
export function convGroupRows(
  convGroups: readonly ConversationGroup[],
  groupChats: readonly Conversation[],
  convGroupIdsOf: (convId: string) => readonly string[],
): GroupRow[] {
  const counts = new Map<string, number>();
  for (const chat of groupChats) {
    for (const groupId of convGroupIdsOf(chat.id)) counts.set(groupId, (counts.get(groupId) ?? 0) + 1);
  }
  return convGroups.map((group) => ({ id: group.id, name: group.name, count: counts.get(group.id) ?? 0 }));
}

/** The name a rename sends, or null when it would change nothing (blank, or the same name). */
export function renameTarget(text: string, currentName: string): string | null {
  const name = text.trim();
  return name === '' || name === currentName ? null : name;
}

export type GroupKind = 'friend' | 'conv';

export function deleteGroupMessage(kind: GroupKind, name: string): string {
  return kind === 'friend'
    ? `确定删除分组「${name}」吗？组内好友不会被删除，他们仍在「我的好友」里，只是失去这个分组标签。`
    : `确定删除分组「${name}」吗？组内群聊不会被删除，它们仍在「我的群聊」里，只是失去这个分组标签。`;
}
