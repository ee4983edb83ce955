// The local step of adding or removing my reaction, shown before the server answers.

import type { MessageReaction } from '../../api';

export function toggleReactionLocal(
  reactions: readonly MessageReaction[],
  emoji: string,
  meId: string,
  remove: boolean,
): MessageReaction[] {
  if (remove) {
    return reactions
      .map((entry) => (entry.emoji === emoji ? { ...entry, userIds: entry.userIds.filter((id) => id !== meId) } : entry))
      .filter((entry) => entry.userIds.length > 0)
      .map((entry) => (entry.count === entry.userIds.length ? entry : { ...entry, count: entry.userIds.length }));
  }
  const existing = reactions.find((entry) => entry.emoji === emoji);
  if (!existing) return [...reactions, { emoji, count: 1, userIds: [meId] }];
  if (existing.userIds.includes(meId)) return [...reactions];
  return reactions.map((entry) => {
    if (entry !== existing) return entry;
    const userIds = [...entry.userIds, meId];
    return { ...entry, userIds, count: userIds.length };
  });
}
