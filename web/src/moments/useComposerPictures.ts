// The pictures chosen in the composer: their object URLs (revoked on removal, after publishing and
// when the box goes away) and their sizes, measured in any order.

import { useCallback, useEffect, useRef, useState } from 'react';
import { probeImageSize } from '../messaging/store/runtime/sendingImageSize';
import { picturesToAdd, withMeasuredSize, type ComposerPicture } from './composerRules';

export interface ComposerPictures {
  pictures: readonly ComposerPicture[];
  add(files: readonly File[]): void;
  remove(key: string): void;
  clear(): void;
}

export function useComposerPictures(): ComposerPictures {
  const [pictures, setPictures] = useState<readonly ComposerPicture[]>([]);
  const held = useRef(pictures);
  held.current = pictures;

  useEffect(
    () => () => {
      for (const picture of held.current) URL.revokeObjectURL(picture.url);
    },
    [],
  );

  const add = useCallback((files: readonly File[]) => {
    const entries = picturesToAdd(files, held.current.length).map(
      (file): ComposerPicture => ({
        key: crypto.randomUUID(),
        file,
        url: URL.createObjectURL(file),
        width: null,
        height: null,
      }),
    );
    if (entries.length === 0) return;
    held.current = [...held.current, ...entries];
    setPictures((current) => [...current, ...entries]);
    for (const entry of entries) {
      void probeImageSize(entry.url).then((size) => {
        if (size) setPictures((current) => withMeasuredSize(current, entry.key, size));
      });
    }
  }, []);

  const remove = useCallback((key: string) => {
    const picture = held.current.find((entry) => entry.key === key);
    if (!picture) return;
    URL.revokeObjectURL(picture.url);
    held.current = held.current.filter((entry) => entry.key !== key);
    setPictures((current) => current.filter((entry) => entry.key !== key));
  }, []);

  const clear = useCallback(() => {
    for (const picture of held.current) URL.revokeObjectURL(picture.url);
    held.current = [];
    setPictures([]);
  }, []);

  return { pictures, add, remove, clear };
}
