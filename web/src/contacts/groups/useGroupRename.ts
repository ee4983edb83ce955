import { useCallback, useRef, useState } from 'react';
import { renameTarget, type GroupKind } from './groupRows';

export interface RenameTarget {
  kind: GroupKind;
  id: string;
}

export interface GroupRename {
  target: RenameTarget | null;
  text: string;
  setText: (text: string) => void;
  start: (kind: GroupKind, id: string, name: string) => void;
  /** Ends the rename and sends the new name when it differs from `currentName`. */
  commit: (currentName: string) => void;
  cancel: () => void;
}

/** The header's rename of the viewed friend or conversation group; one at a time. */
export function useGroupRename(rename: (kind: GroupKind, id: string, name: string) => Promise<void>): GroupRename {
  const [target, setTarget] = useState<RenameTarget | null>(null);
  const [text, setText] = useState('');
  // Enter commits and the input's blur follows as it goes away: only the first one counts.
  const current = useRef<RenameTarget | null>(null);

  const start = useCallback((kind: GroupKind, id: string, name: string) => {
    current.current = { kind, id };
    setTarget(current.current);
    setText(name);
  }, []);

  const cancel = useCallback(() => {
    current.current = null;
    setTarget(null);
  }, []);

  const commit = useCallback(
    (currentName: string) => {
      const ending = current.current;
      cancel();
      if (!ending) return;
      const name = renameTarget(text, currentName);
      if (name !== null) rename(ending.kind, ending.id, name).catch(() => undefined);
    },
    [text, rename, cancel],
  );

  return { target, text, setText, start, commit, cancel };
}
