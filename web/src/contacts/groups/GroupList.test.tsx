import { cleanup, createEvent, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { GroupList } from './GroupList';

const groups = [
  { id: 'a', name: '同事', count: 2 },
  { id: 'b', name: '设计', count: 1 },
  { id: 'c', name: '家人', count: 0 },
];

const ROW = 34;

function renderList(onReorder?: (order: string[]) => void) {
  render(
    <GroupList
      groups={groups}
      totalCount={5}
      allSelected={false}
      selectedId="b"
      onSelectAll={vi.fn()}
      onSelect={vi.fn()}
      {...(onReorder ? { onReorder } : {})}
    />,
  );
  const rows = groups.map((group) => document.querySelector(`[data-group-id="${group.id}"]`) as HTMLElement);
  rows.forEach((row, index) => {
    row.getBoundingClientRect = () => ({ top: index * ROW, height: ROW }) as DOMRect;
  });
  return rows;
}

const dataTransfer = () => ({ setData: vi.fn(), effectAllowed: '', dropEffect: '' });

// jsdom's drag events carry no pointer position, so it is set on the event by hand.
function firePointed(kind: 'dragOver' | 'drop', target: HTMLElement, transfer: object, clientY: number) {
  const event = createEvent[kind](target, { dataTransfer: transfer });
  Object.defineProperty(event, 'clientY', { value: clientY });
  fireEvent(target, event);
}

/** Drags row `from` onto `target` at `offsetY` inside it, and drops. */
function dragAndDrop(from: HTMLElement, target: HTMLElement, clientY: number) {
  const transfer = dataTransfer();
  fireEvent.dragStart(from, { dataTransfer: transfer });
  firePointed('dragOver', target, transfer, clientY);
  firePointed('drop', target, transfer, clientY);
  fireEvent.dragEnd(from, { dataTransfer: transfer });
  return transfer;
}

afterEach(cleanup);

describe('GroupList dragging', () => {
  it('drops below the next row into its place, with the id as the drag data', () => {
    const onReorder = vi.fn();
    const [a, b] = renderList(onReorder);
    const transfer = dragAndDrop(a!, b!, ROW + 30);
    expect(transfer.setData).toHaveBeenCalledWith('text/plain', 'a');
    expect(onReorder).toHaveBeenCalledExactlyOnceWith(['b', 'a', 'c']);
  });

  it.each([
    ['on itself', 1, ROW + 5],
    ['on the lower half of the row above it', 0, 30],
    ['on the upper half of the row below it', 2, 2 * ROW + 3],
  ])('sends nothing when dropped %s', (_case, targetIndex, clientY) => {
    const onReorder = vi.fn();
    const rows = renderList(onReorder);
    dragAndDrop(rows[1]!, rows[targetIndex]!, clientY);
    expect(onReorder).not.toHaveBeenCalled();
  });

  it('moves the group first when dropped on the all entry', () => {
    const onReorder = vi.fn();
    const rows = renderList(onReorder);
    dragAndDrop(rows[2]!, screen.getByRole('button', { name: /我的好友/ }), 5);
    expect(onReorder).toHaveBeenCalledExactlyOnceWith(['c', 'a', 'b']);
  });

  it('shows the slot line while dragging and clears it at drag end', () => {
    const rows = renderList(vi.fn());
    const transfer = dataTransfer();
    fireEvent.dragStart(rows[0]!, { dataTransfer: transfer });
    firePointed('dragOver', rows[2]!, transfer, 2 * ROW + 30);
    expect(rows[2]!.classList.contains('drop-after')).toBe(true);
    expect(rows[0]!.classList.contains('is-dragging')).toBe(true);
    fireEvent.dragEnd(rows[0]!, { dataTransfer: transfer });
    expect(document.querySelector('.drop-after, .drop-before, .is-dragging')).toBeNull();
  });

  it('cannot be dragged without onReorder', () => {
    const rows = renderList();
    expect(rows.every((row) => row.getAttribute('draggable') === 'false')).toBe(true);
  });
});
