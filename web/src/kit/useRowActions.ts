import { useCallback, useState } from 'react';
import { rowActionErrorText } from './rowActionError';

export type RowFlags = Readonly<Record<string, true>>;
export type RowErrors = Readonly<Record<string, string>>;

export interface RowActions {
  busy: RowFlags;
  rowErrors: RowErrors;
  /** Runs one row's action; its failure lands in `rowErrors` and is not passed on. */
  run: (rowId: string, action: () => Promise<unknown>) => Promise<void>;
  reset: () => void;
}

function without<T>(map: Readonly<Record<string, T>>, key: string): Readonly<Record<string, T>> {
  if (!(key in map)) return map;
  const { [key]: _removed, ...rest } = map;
  return rest;
}

export function useRowActions(): RowActions {
  const [busy, setBusy] = useState<RowFlags>({});
  const [rowErrors, setRowErrors] = useState<RowErrors>({});

  const run = useCallback(async (rowId: string, action: () => Promise<unknown>) => {
    setBusy((current) => ({ ...current, [rowId]: true }));
    setRowErrors((current) => without(current, rowId));
    try {
      await action();
    } catch (error) {
      setRowErrors((current) => ({ ...current, [rowId]: rowActionErrorText(error) }));
    } finally {
      setBusy((current) => without(current, rowId));
    }
  }, []);

  const reset = useCallback(() => {
    setBusy({});
    setRowErrors({});
  }, []);

  return { busy, rowErrors, run, reset };
}
