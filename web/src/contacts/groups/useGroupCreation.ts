import { useCallback, useRef, useState } from 'react';
import { failureText } from './failureText';

export const CREATE_GROUP_FAILED_TEXT = '创建失败';

export interface GroupCreation {
  shown: boolean;
  text: string;
  busy: boolean;
  error: string | null;
  /** The group chat that goes into the new group (conversation groups asked for from a chat's menu). */
  assignConvId: string | null;
  setText: (text: string) => void;
  /** Shows the field, or hides it when shown. */
  toggle: () => void;
  open: (assignConvId?: string | null) => void;
  /** Hides the field and forgets its text, its error and the chat to assign. */
  hide: () => void;
  clearError: () => void;
  submit: () => Promise<void>;
}

/** The inline creation field of one group list. `afterCreate` runs once a group was made for a chat. */
export function useGroupCreation<Created>(
  create: (name: string) => Promise<Created>,
  afterCreate?: (created: Created, assignConvId: string) => void,
): GroupCreation {
  const [shown, setShown] = useState(false);
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [assignConvId, setAssignConvId] = useState<string | null>(null);
  const running = useRef(false);

  const hide = useCallback(() => {
    setShown(false);
    setText('');
    setError(null);
    setAssignConvId(null);
  }, []);

  const open = useCallback((convId: string | null = null) => {
    setShown(true);
    setAssignConvId(convId);
  }, []);

  const toggle = useCallback(() => {
    if (shown) hide();
    else open();
  }, [shown, hide, open]);

  const submit = useCallback(async () => {
    const name = text.trim();
    if (name === '' || running.current) return;
    running.current = true;
    setBusy(true);
    setError(null);
    const assign = assignConvId;
    try {
      const created = await create(name);
      hide();
      if (assign !== null) afterCreate?.(created, assign);
    } catch (failure) {
      setError(failureText(failure, CREATE_GROUP_FAILED_TEXT));
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, [text, assignConvId, create, afterCreate, hide]);

  const clearError = useCallback(() => setError(null), []);

  return { shown, text, busy, error, assignConvId, setText, toggle, open, hide, clearError, submit };
}
