import { gsap } from 'gsap';
import { X } from 'lucide-react';
import clsx from 'clsx';
import { useCallback, useLayoutEffect, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { fadeIn, fadeOut, popIn, popOut } from '../theme/motion';
import { ErrorBoundary } from './ErrorBoundary';
import { useDismiss } from './useDismiss';
import { useFocusReturn } from './useFocusReturn';
import { usePresence } from './usePresence';

export interface ModalProps {
  open: boolean;
  title: string;
  onClose: () => void;
  /** False while the dialog's action runs: overlay, close button and Escape are ignored. */
  canClose?: boolean;
  /** Added to the card; how each dialog sets its own size. */
  cardClassName?: string;
  ariaLabel?: string;
  children?: ReactNode;
}

export function Modal({ open, title, onClose, canClose = true, cardClassName, ariaLabel, children }: ModalProps) {
  const overlayRef = useRef<HTMLDivElement>(null);
  const cardRef = useRef<HTMLDivElement>(null);

  const mounted = usePresence(open, (done) => {
    const overlay = overlayRef.current;
    const card = cardRef.current;
    if (overlay) fadeOut(overlay, () => {});
    if (card) popOut(card, done);
    else done();
  });

  useLayoutEffect(() => {
    const overlay = overlayRef.current;
    const card = cardRef.current;
    if (!open || !overlay || !card) return;
    // Reopening during the exit takes over from the exit tweens.
    gsap.killTweensOf(card);
    fadeIn(overlay, { overwrite: true });
    popIn(card);
  }, [open]);

  useFocusReturn(cardRef, open && mounted);

  const requestClose = useCallback(() => {
    if (open && canClose) onClose();
  }, [open, canClose, onClose]);

  useDismiss(null, requestClose, { enabled: open });

  if (!mounted) return null;
  return createPortal(
    <div ref={overlayRef} className="kit-overlay afd-overlay" onMouseDown={requestClose}>
      <div
        ref={cardRef}
        className={clsx('afd-card', cardClassName)}
        role="dialog"
        aria-modal="true"
        aria-label={ariaLabel ?? title}
        tabIndex={-1}
        onMouseDown={(event) => event.stopPropagation()}
      >
        <div className="afd-head">
          <span className="kit-pane-title ellipsis afd-title">{title}</span>
          <button
            type="button"
            className="icon-btn"
            title="关闭"
            aria-label="关闭"
            disabled={!canClose}
            onClick={requestClose}
          >
            <X size={18} />
          </button>
        </div>
        {/* The head stays drawn, so a dialog whose body failed can still be closed. */}
        <ErrorBoundary region={`dialog:${ariaLabel ?? title}`}>{children}</ErrorBoundary>
      </div>
    </div>,
    document.body,
  );
}
