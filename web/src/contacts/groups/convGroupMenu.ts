import type { ConversationGroup } from '../../messaging/api';
import type { ContextMenuItem } from '../../kit';

export interface ConvGroupMenuHandlers {
  /** `carried`: the chat carries the group now, so choosing it takes the group off. */
  onToggle: (groupId: string, carried: boolean) => void;
  onCreateNew: () => void;
}

/** The right-click menu of a group chat: one ticked or unticked entry per conversation group, then "新建分组…". */
export function convGroupMenuItems(
  convGroups: readonly ConversationGroup[],
  carriedIds: readonly string[],
  { onToggle, onCreateNew }: ConvGroupMenuHandlers,
): ContextMenuItem[] {
  const items: ContextMenuItem[] = convGroups.map((group) => {
    const carried = carriedIds.includes(group.id);
    return { key: group.id, label: group.name, checked: carried, onClick: () => onToggle(group.id, carried) };
  });
  items.push({ key: 'new-group', label: '新建分组…', divider: convGroups.length > 0, onClick: onCreateNew });
  return items;
}
