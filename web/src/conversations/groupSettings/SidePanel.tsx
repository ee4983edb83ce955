// The shell of every side panel of the chat window: a mask over the window and the panel at
// its right edge, with a head holding the title and the close button.

import { X } from 'lucide-react';
import clsx from 'clsx';
import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { useDismiss } from '../../kit';
import { slidePanelIn } from './sidePanelMotion';

export interface SidePanelProps {
  title: ReactNode;
  onClose: () => void;
  /** Escape while the panel is the top layer; `onClose` when not given. */
  onEscape?: () => void;
  className?: string;
  dimBackground?: boolean;
  headLeft?: ReactNode;
  ariaLabel: string;
  children?: ReactNode;
}

export function SidePanel({
  title,
  onClose,
  onEscape,
  className,
  dimBackground = true,
  headLeft,
  ariaLabel,
  children,
}: SidePanelProps) {
  const maskRef = useRef<HTMLDivElement>(null);
  const panelRef = useRef<HTMLElement>(null);

  useLayoutEffect(() => {
    if (panelRef.current) slidePanelIn(maskRef.current, panelRef.current);
  }, []);

  useDismiss(null, onEscape ?? onClose);

  return (
    <>
      <div
        ref={maskRef}
        className={clsx('msg-group-mask', !dimBackground && 'msg-group-mask--plain')}
        onClick={onClose}
      />
      <aside ref={panelRef} className={clsx('msg-group-panel', className)} role="dialog" aria-label={ariaLabel}>
        <div className="msg-group-head">
          {headLeft}
          <span className="msg-group-title">{title}</span>
          <button type="button" className="icon-btn" title="关闭" aria-label="关闭" onClick={onClose}>
            <X size={18} />
          </button>
        </div>
        {children}
      </aside>
    </>
  );
}
