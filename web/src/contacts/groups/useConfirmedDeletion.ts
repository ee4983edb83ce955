import { useCallback, useState } from 'react';
import { failureText } from './failureText';

export const DELETE_FAILED_TEXT = '删除失败，请重试';

export interface ConfirmedDeletion<Target> {
  target: Target | null;
  /** The last target asked about: what the confirmation shows while it closes. */
  shown: Target | null;
  busy: boolean;
  error: string | null;
  ask: (target: Target) => void;
  /** Ignored while the deletion runs. */
  close: () => void;
  confirm: () => Promise<void>;
}

/** A deletion behind a confirmation: it closes on success and shows the error in place on failure. */
export function useConfirmedDeletion<Target>(
  remove: (target: Target) => Promise<void>,
  onDeleted: (target: Target) => void,
): ConfirmedDeletion<Target> {
  const [target, setTarget] = useState<Target | null>(null);
  const [shown, setShown] = useState<Target | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const ask = useCallback((next: Target) => {
    setTarget(next);
    setShown(next);
    setError(null);
  }, []);

  const close = useCallback(() => {
    if (busy) return;
    setTarget(null);
    setError(null);
  }, [busy]);

  const confirm = useCallback(async () => {
    if (target === null || busy) return;
    setBusy(true);
    setError(null);
    try {
      await remove(target);
      setTarget(null);
      onDeleted(target);
    } catch (failure) {
      setError(failureText(failure, DELETE_FAILED_TEXT));
    } finally {
      setBusy(false);
    }
  }, [target, busy, remove, onDeleted]);

  return { target, shown, busy, error, ask, close, confirm };
}
