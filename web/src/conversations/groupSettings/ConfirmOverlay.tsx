// A confirmation inside the panel: dims it, and runs its action once; the action cannot be
// cancelled while it runs.

import clsx from 'clsx';
import { useRef, useState } from 'react';
import { useDismiss } from '../../kit';
import type { ConfirmationContent } from './confirmations';
import { ACTION_FAILED, failureText } from './failure';
import { useLiveFlag } from './useLiveFlag';

export interface ConfirmOverlayProps {
  content: ConfirmationContent;
  /** Resolves when done; a rejection shows in the box. */
  onConfirm: () => Promise<void>;
  onCancel: () => void;
}

export function ConfirmOverlay({ content, onConfirm, onCancel }: ConfirmOverlayProps) {
  const live = useLiveFlag();
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [error, setError] = useState<string | null>(null);

  const cancel = () => {
    if (!busyRef.current) onCancel();
  };
  useDismiss(null, cancel);

  const confirm = async () => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError(null);
    try {
      await onConfirm();
    } catch (failure) {
      if (live.current) setError(failureText(failure, ACTION_FAILED));
    } finally {
      busyRef.current = false;
      if (live.current) setBusy(false);
    }
  };

  return (
    <div className="msg-group-confirm" onMouseDown={(event) => event.target === event.currentTarget && cancel()}>
      <div className="msg-group-confirm-box" role="alertdialog" aria-label={content.title}>
        <div className="msg-group-confirm-title">{content.title}</div>
        <div className="msg-group-confirm-text">{content.text}</div>
        {error && <div className="msg-group-confirm-err">{error}</div>}
        <div className="msg-group-confirm-actions">
          <button type="button" className="btn-plain" disabled={busy} onClick={cancel}>
            取消
          </button>
          <button
            type="button"
            className={clsx(content.danger ? 'msg-group-quit-confirm' : 'btn-primary')}
            disabled={busy}
            onClick={() => void confirm()}
          >
            {busy ? content.busyAction : content.action}
          </button>
        </div>
      </div>
    </div>
  );
}
