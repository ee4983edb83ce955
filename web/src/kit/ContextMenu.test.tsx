import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { Pin } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ContextMenu, type ContextMenuItem } from './ContextMenu';
import { Modal } from './Modal';
import { finishExits, motionStub, resetMotionStub } from './motionStub.test-support';

vi.mock('../theme/motion', async () => (await import('./motionStub.test-support')).motionStub);

const MENU_SIZE = { width: 160, height: 90 };

beforeEach(() => {
  resetMotionStub();
  vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockImplementation(function (this: HTMLElement) {
    return this.classList.contains('ctx-menu') ? MENU_SIZE.width : 0;
  });
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return this.classList.contains('ctx-menu') ? MENU_SIZE.height : 0;
  });
  vi.stubGlobal('innerWidth', 1000);
  vi.stubGlobal('innerHeight', 700);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function menu(): HTMLElement {
  return screen.getByRole('menu');
}

/** A page that shows the menu until it reports closed. */
function renderMenu({ x = 100, y = 100, items, header }: { x?: number; y?: number; items?: ContextMenuItem[]; header?: ReactNode } = {}) {
  const onPin = vi.fn();
  const onClose = vi.fn();
  const rows: ContextMenuItem[] = items ?? [
    { key: 'pin', label: '置顶会话', icon: Pin, onClick: onPin },
    { key: 'mute', label: '消息免打扰', checked: false, onClick: () => {} },
    { key: 'delete', label: '删除', danger: true, divider: true, checked: true, onClick: () => {} },
  ];
  function Page() {
    const [open, setOpen] = useState(true);
    return (
      <>
        <div data-testid="list" />
        {open && (
          <ContextMenu
            x={x}
            y={y}
            items={rows}
            header={header}
            onClose={() => {
              onClose();
              setOpen(false);
            }}
          />
        )}
      </>
    );
  }
  const view = render(<Page />);
  return { ...view, onPin, onClose };
}

describe('ContextMenu placement', () => {
  it.each([
    { name: 'at the pointer', x: 100, y: 100, left: '100px', top: '100px', origin: 'left top' },
    { name: '10 px from the right edge, to the left', x: 990, y: 100, left: '830px', top: '100px', origin: 'right top' },
    { name: 'near the bottom, above', x: 100, y: 680, left: '100px', top: '590px', origin: 'left bottom' },
  ])('$name', ({ x, y, left, top, origin }) => {
    renderMenu({ x, y });
    expect(menu().style).toMatchObject({ left, top, transformOrigin: origin, visibility: '' });
  });

  it('is re-placed when the pointer moves and pops in only once', () => {
    function Moving({ x }: { x: number }) {
      return <ContextMenu x={x} y={10} items={[]} onClose={() => {}} />;
    }
    const { rerender } = render(<Moving x={100} />);
    rerender(<Moving x={990} />);
    expect(menu().style.left).toBe('830px');
    expect(motionStub.popIn).toHaveBeenCalledOnce();
    expect(motionStub.popIn).toHaveBeenCalledWith(menu());
  });
});

describe('ContextMenu rows', () => {
  it('draws icons, check columns, separators and the danger style', () => {
    renderMenu();
    const rows = screen.getAllByRole('menuitem');
    expect(rows.map((row) => row.textContent)).toEqual(['置顶会话', '消息免打扰', '删除']);
    expect(rows[0]?.querySelector('.ctx-menu-check')).toBeNull();
    expect(rows[0]?.querySelector('svg.lucide-pin')?.getAttribute('width')).toBe('16');
    expect(rows[1]?.querySelector('.ctx-menu-check')?.childElementCount).toBe(0);
    expect(rows[2]?.querySelector('.ctx-menu-check svg')?.getAttribute('width')).toBe('14');
    expect(rows[2]?.classList.contains('danger')).toBe(true);
    expect(rows[2]?.previousElementSibling?.classList.contains('ctx-menu-sep')).toBe(true);
    expect(rows[1]?.previousElementSibling?.classList.contains('ctx-menu-sep')).toBe(false);
  });

  it('runs the row action, then closes after the exit animation and stops pointer events meanwhile', () => {
    const { onPin, onClose } = renderMenu();
    fireEvent.click(screen.getByRole('menuitem', { name: '置顶会话' }));
    expect(onPin).toHaveBeenCalledOnce();
    expect(menu().classList.contains('ctx-menu-closing')).toBe(true);
    expect(motionStub.popOut).toHaveBeenCalledWith(menu(), expect.any(Function));
    expect(onClose).not.toHaveBeenCalled();

    act(finishExits);
    expect(onClose).toHaveBeenCalledOnce();
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('suppresses the browser menu on itself', () => {
    renderMenu();
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    menu().dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});

/** A gesture, then the scroll of a list that follows it. */
function userScroll(gesture: () => void) {
  gesture();
  fireEvent.scroll(screen.getByTestId('list'));
}

describe('ContextMenu closing', () => {
  it.each([
    { name: 'Escape', act: () => fireEvent.keyDown(document, { key: 'Escape' }) },
    { name: 'a press outside', act: () => fireEvent.mouseDown(screen.getByTestId('list')) },
    { name: 'a window resize', act: () => fireEvent(window, new Event('resize')) },
    { name: 'a list scrolled by the wheel', act: () => userScroll(() => fireEvent.wheel(screen.getByTestId('list'))) },
    { name: 'a list scrolled by touch', act: () => userScroll(() => fireEvent.touchMove(screen.getByTestId('list'))) },
    { name: 'a list scrolled by a key', act: () => userScroll(() => fireEvent.keyDown(document, { key: 'PageDown' })) },
    { name: 'a click on the header', act: () => fireEvent.click(screen.getByText('👍')) },
  ])('closes on $name', ({ act: trigger }) => {
    const { onClose } = renderMenu({ header: <button type="button">👍</button> });
    trigger();
    act(finishExits);
    expect(onClose).toHaveBeenCalledOnce();
  });

  it.each([
    { name: 'a list scrolled by the page itself', gesture: () => {} },
    { name: 'a wheel turned over the menu', gesture: () => fireEvent.wheel(menu()) },
    { name: 'a key that scrolls nothing', gesture: () => fireEvent.keyDown(document, { key: 'a' }) },
  ])('stays open on $name', ({ gesture }) => {
    const { onClose } = renderMenu();
    userScroll(gesture);
    act(finishExits);
    expect(onClose).not.toHaveBeenCalled();
    expect(menu().classList.contains('ctx-menu-closing')).toBe(false);
  });

  it.each([
    { name: 'closes on a wheel whose scroll comes three frames on', gesture: 'wheel', frames: 3, closes: true },
    { name: 'closes on a key whose smooth scroll comes three frames on', gesture: 'key', frames: 3, closes: true },
    { name: 'stays open on a layout scroll a second after a wheel that scrolled nothing', gesture: 'wheel', frames: 60, closes: false },
    { name: 'stays open on a layout scroll a second after a key that scrolled nothing', gesture: 'key', frames: 60, closes: false },
  ])('$name', ({ gesture, frames, closes }) => {
    vi.useFakeTimers();
    const { onClose } = renderMenu();
    if (gesture === 'wheel') fireEvent.wheel(screen.getByTestId('list'));
    else fireEvent.keyDown(document, { key: 'ArrowDown' });
    for (let frame = 0; frame < frames; frame += 1) act(() => vi.advanceTimersToNextFrame());
    fireEvent.scroll(screen.getByTestId('list'));
    expect(menu().classList.contains('ctx-menu-closing')).toBe(closes);
    act(finishExits);
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
  });

  it('a gesture that scrolled nothing, then another: the scroll the second makes closes it', () => {
    vi.useFakeTimers();
    const { onClose } = renderMenu();
    fireEvent.wheel(screen.getByTestId('list'));
    act(() => vi.advanceTimersByTime(1000));
    fireEvent.scroll(screen.getByTestId('list'));
    userScroll(() => fireEvent.wheel(screen.getByTestId('list')));
    act(finishExits);
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('stays open on a press inside it', () => {
    renderMenu();
    fireEvent.mouseDown(screen.getByRole('menuitem', { name: '删除' }));
    expect(menu().classList.contains('ctx-menu-closing')).toBe(false);
  });

  it('closes after 600 ms at the latest', () => {
    vi.useFakeTimers();
    const { onClose } = renderMenu();
    fireEvent.keyDown(document, { key: 'Escape' });
    act(() => vi.advanceTimersByTime(600));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('over a dialog: Escape closes the menu first, and a closing menu leaves the next Escape to the dialog', () => {
    const onDialogClose = vi.fn();
    const onMenuClose = vi.fn();
    render(
      <Modal open title="群设置" onClose={onDialogClose}>
        <ContextMenu x={10} y={10} items={[]} onClose={onMenuClose} />
      </Modal>,
    );
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(menu().classList.contains('ctx-menu-closing')).toBe(true);
    expect(onDialogClose).not.toHaveBeenCalled();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onDialogClose).toHaveBeenCalledOnce();
  });
});
