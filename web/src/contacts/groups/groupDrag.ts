// Drag reordering of a group list: where a drop would land, and the order it makes.

/** The all entry stands above the first group: a drop there puts the group first. */
export const ALL_ENTRY_SLOT = 0;

/** The slot while the pointer is over group row `index`: above the row in its upper half, below it in the lower half. */
export function slotOverRow(index: number, offsetY: number, rowHeight: number): number {
  return offsetY < rowHeight / 2 ? index : index + 1;
}

/**
 * The new order after dropping `draggedId` at `slot` (0 to the number of groups), or null when
 * nothing changes: the group is gone, or the slot is just above or just below its own row.
 */
export function reorderedIds(ids: readonly string[], draggedId: string, slot: number): string[] | null {
  const from = ids.indexOf(draggedId);
  if (from < 0 || slot === from || slot === from + 1) return null;
  if (slot < 0 || slot > ids.length) return null;
  const order = ids.filter((id) => id !== draggedId);
  order.splice(slot > from ? slot - 1 : slot, 0, draggedId);
  return order;
}
