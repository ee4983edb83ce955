import { Check } from 'lucide-react';
import clsx from 'clsx';
import { Fragment, useEffect, useLayoutEffect, useRef, useState, type ComponentType, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { popIn, popOut } from '../theme/motion';
import { placeMenu, type MenuPlacement } from './menuPlacement';
import { useAnimatedClose } from './useAnimatedClose';
import { useDismiss } from './useDismiss';

const SCROLL_KEYS = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', ' ']);
/** Frames in which a scroll still counts as the one a gesture made. */
const GESTURE_FRAMES = 6;

export interface ContextMenuItem {
  key: string;
  label: string;
  icon?: ComponentType<{ size?: number | string }>;
  /** Present (true or false) to give the row a check column. */
  checked?: boolean;
  /** A separator is drawn before this row. */
  divider?: boolean;
  danger?: boolean;
  onClick: () => void;
}

export interface ContextMenuProps {
  /** Viewport coordinates of the pointer. */
  x: number;
  y: number;
  items: readonly ContextMenuItem[];
  /** Drawn above the rows; a click on it closes the menu too. */
  header?: ReactNode;
  onClose: () => void;
}

export function ContextMenu({ x, y, items, header, onClose }: ContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const [placement, setPlacement] = useState<MenuPlacement | null>(null);
  const poppedIn = useRef(false);

  const { closing, close } = useAnimatedClose(onClose, (done) => {
    const menu = menuRef.current;
    if (menu) popOut(menu, done);
    else done();
  });

  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!menu) return;
    setPlacement(
      placeMenu({
        x,
        y,
        width: menu.offsetWidth,
        height: menu.offsetHeight,
        viewportWidth: window.innerWidth,
        viewportHeight: window.innerHeight,
      }),
    );
  }, [x, y, items]);

  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!placement || !menu || poppedIn.current) return;
    poppedIn.current = true;
    popIn(menu);
  }, [placement]);

  useDismiss(menuRef, close, { enabled: !closing });

  useEffect(() => {
    // Only a scroll the user makes closes the menu. Programmatic and layout scrolls (a timeline
    // settling at its bottom, a picture loading above, a scroll still pending from before the
    // menu opened) would otherwise take it away before it could be used. A gesture stands for the
    // scroll it makes, which arrives within a few frames (a key's smooth scroll starts two or
    // three frames on); after those, a gesture that scrolled nothing no longer counts.
    let framesLeft = 0;
    let frame = 0;
    const countDown = () => {
      framesLeft -= 1;
      frame = framesLeft > 0 ? requestAnimationFrame(countDown) : 0;
    };
    const userScrolls = () => {
      framesLeft = GESTURE_FRAMES;
      if (frame === 0) frame = requestAnimationFrame(countDown);
    };
    const onGesture = (event: Event) => {
      if (!(event.target instanceof Node && menuRef.current?.contains(event.target))) userScrolls();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (SCROLL_KEYS.has(event.key)) userScrolls();
    };
    const onScroll = () => {
      if (framesLeft > 0) close();
    };
    window.addEventListener('resize', close);
    // Capture phase: scroll events do not bubble, and any list the user scrolls leaves the menu adrift.
    document.addEventListener('scroll', onScroll, true);
    document.addEventListener('wheel', onGesture, { capture: true, passive: true });
    document.addEventListener('touchmove', onGesture, { capture: true, passive: true });
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      window.removeEventListener('resize', close);
      document.removeEventListener('scroll', onScroll, true);
      document.removeEventListener('wheel', onGesture, true);
      document.removeEventListener('touchmove', onGesture, true);
      document.removeEventListener('keydown', onKeyDown, true);
      cancelAnimationFrame(frame);
    };
  }, [close]);

  return createPortal(
    <div
      ref={menuRef}
      className={clsx('kit-float ctx-menu', closing && 'ctx-menu-closing')}
      role="menu"
      style={
        placement
          ? { left: placement.left, top: placement.top, transformOrigin: placement.transformOrigin }
          : { left: x, top: y, visibility: 'hidden' }
      }
      onContextMenu={(event) => event.preventDefault()}
    >
      {header !== undefined ? (
        <div className="ctx-menu-header" onClick={close}>
          {header}
        </div>
      ) : null}
      {items.map(({ key, label, icon: Icon, checked, divider, danger, onClick }) => (
        <Fragment key={key}>
          {divider ? <div className="ctx-menu-sep" role="separator" /> : null}
          <button
            type="button"
            role="menuitem"
            className={clsx('kit-row ctx-menu-item', danger && 'danger')}
            onClick={() => {
              onClick();
              close();
            }}
          >
            {checked !== undefined ? (
              <span className="ctx-menu-check">{checked ? <Check size={14} /> : null}</span>
            ) : null}
            {Icon ? <Icon size={16} /> : null}
            <span>{label}</span>
          </button>
        </Fragment>
      ))}
    </div>,
    document.body,
  );
}
