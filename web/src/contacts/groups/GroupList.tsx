import clsx from 'clsx';
import { Users } from 'lucide-react';
import { useState, type DragEvent } from 'react';
import { ALL_ENTRY_SLOT, reorderedIds, slotOverRow } from './groupDrag';
import type { GroupRow } from './groupRows';

export interface GroupListProps {
  groups: readonly GroupRow[];
  totalCount: number;
  allLabel?: string;
  allSelected: boolean;
  selectedId: string | null;
  onSelectAll: () => void;
  onSelect: (id: string) => void;
  /** Without it the rows cannot be dragged. */
  onReorder?: (order: string[]) => void;
}

interface DragState {
  draggedId: string;
  slot: number | null;
}

/** A side-column list: the all entry, then the user's groups, reordered by dragging. */
export function GroupList({
  groups,
  totalCount,
  allLabel = '我的好友',
  allSelected,
  selectedId,
  onSelectAll,
  onSelect,
  onReorder,
}: GroupListProps) {
  const [drag, setDrag] = useState<DragState | null>(null);
  const draggable = onReorder !== undefined;

  const slotAt = (event: DragEvent<HTMLElement>, index: number) => {
    const rect = event.currentTarget.getBoundingClientRect();
    return slotOverRow(index, event.clientY - rect.top, rect.height);
  };

  const over = (event: DragEvent<HTMLElement>, slot: number) => {
    if (!drag) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'move';
    if (drag.slot !== slot) setDrag({ ...drag, slot });
  };

  const drop = (event: DragEvent<HTMLElement>, slot: number) => {
    if (!drag || !onReorder) return;
    event.preventDefault();
    setDrag(null);
    const order = reorderedIds(
      groups.map((group) => group.id),
      drag.draggedId,
      slot,
    );
    if (order) onReorder(order);
  };

  const allHandlers = draggable
    ? {
        onDragOver: (event: DragEvent<HTMLElement>) => over(event, ALL_ENTRY_SLOT),
        onDrop: (event: DragEvent<HTMLElement>) => drop(event, ALL_ENTRY_SLOT),
      }
    : {};

  return (
    <div className="ct-group-list">
      <button
        type="button"
        className={clsx('kit-row ct-side-item', allSelected && 'is-active')}
        onClick={onSelectAll}
        {...allHandlers}
      >
        <span className="ct-side-item-name">{allLabel}</span>
        <span className="ct-side-item-count">{totalCount}</span>
      </button>
      {groups.map((group, index) => {
        const last = index === groups.length - 1;
        const slot = drag?.slot ?? null;
        return (
          <button
            type="button"
            key={group.id}
            data-group-id={group.id}
            className={clsx(
              'kit-row ct-side-item ct-group-row',
              selectedId === group.id && 'is-active',
              drag?.draggedId === group.id && 'is-dragging',
              slot === index && 'drop-before',
              last && slot === groups.length && 'drop-after',
            )}
            draggable={draggable}
            onClick={() => onSelect(group.id)}
            {...(draggable
              ? {
                  onDragStart: (event: DragEvent<HTMLElement>) => {
                    event.dataTransfer.setData('text/plain', group.id);
                    event.dataTransfer.effectAllowed = 'move';
                    setDrag({ draggedId: group.id, slot: null });
                  },
                  onDragOver: (event: DragEvent<HTMLElement>) => over(event, slotAt(event, index)),
                  onDrop: (event: DragEvent<HTMLElement>) => drop(event, slotAt(event, index)),
                  onDragEnd: () => setDrag(null),
                }
              : {})}
          >
            <Users size={15} className="ct-group-icon" />
            <span className="ct-side-item-name">{group.name}</span>
            <span className="ct-side-item-count">{group.count}</span>
          </button>
        );
      })}
    </div>
  );
}
