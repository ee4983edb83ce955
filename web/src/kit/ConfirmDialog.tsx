import type { ReactNode } from 'react';
import { Modal } from './Modal';

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  message: ReactNode;
  confirmLabel?: string;
  danger?: boolean;
  /** Set by the caller while its action runs; the dialog runs nothing itself. */
  busy?: boolean;
  error?: string | null;
  onConfirm: () => void;
  onClose: () => void;
}

export function ConfirmDialog({
  open,
  title,
  message,
  confirmLabel = '确定',
  danger = false,
  busy = false,
  error = null,
  onConfirm,
  onClose,
}: ConfirmDialogProps) {
  return (
    <Modal open={open} title={title} onClose={onClose} canClose={!busy} cardClassName="confirm-card">
      <div className="confirm-text">{message}</div>
      {error ? <div className="confirm-error">{error}</div> : null}
      <div className="confirm-actions">
        <button type="button" className="btn-plain" disabled={busy} onClick={onClose}>
          取消
        </button>
        <button
          type="button"
          className={danger ? 'confirm-danger-btn' : 'btn-primary'}
          disabled={busy}
          onClick={onConfirm}
        >
          {busy ? '处理中…' : confirmLabel}
        </button>
      </div>
    </Modal>
  );
}
