// The user's saved stickers while the panel's sticker tab is open: loading, adding, deleting.

import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError, apiAddSticker, apiDeleteSticker, apiGetStickers, apiUpload, type Sticker } from '../../messaging/api';
import { useLatest } from '../../kit/useLatest';
import { probeImageSize } from '../../messaging/store/runtime/sendingImageSize';
import {
  STICKER_ADD_FAILED_TEXT,
  STICKER_DELETE_FAILED_TEXT,
  stickerRefusal,
  withStickerFirst,
  withoutSticker,
} from './stickerRules';

export interface StickerList {
  /** Null until loaded, and again after a failed deletion dropped it. */
  stickers: Sticker[] | null;
  failed: boolean;
  busy: boolean;
  retry: () => void;
  add: (file: File) => void;
  remove: (id: string) => void;
}

function failureText(error: unknown, fallback: string): string {
  return error instanceof ApiError ? error.message : fallback;
}

export function useStickers(shown: boolean, onError: ((text: string) => void) | undefined): StickerList {
  const [stickers, setStickers] = useState<Sticker[] | null>(null);
  const [failed, setFailed] = useState(false);
  const [busy, setBusy] = useState(false);
  const request = useRef(0);
  const alive = useRef(true);
  const errorRef = useLatest(onError);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      request.current += 1;
    };
  }, []);

  useEffect(() => {
    if (!shown || stickers !== null || failed) return;
    const mine = ++request.current;
    apiGetStickers().then(
      (reply) => {
        if (mine === request.current) setStickers(reply.stickers);
      },
      () => {
        if (mine === request.current) setFailed(true);
      },
    );
  }, [shown, stickers, failed]);

  const retry = useCallback(() => setFailed(false), []);

  const add = useCallback(
    (file: File) => {
      const refusal = stickerRefusal(file);
      if (refusal) {
        errorRef.current?.(refusal);
        return;
      }
      setBusy(true);
      const address = URL.createObjectURL(file);
      (async () => {
        try {
          const size = await probeImageSize(address);
          const upload = await apiUpload(file, size);
          const { sticker } = await apiAddSticker(upload.id);
          if (alive.current) setStickers((list) => (list === null ? list : withStickerFirst(list, sticker)));
        } catch (error) {
          errorRef.current?.(failureText(error, STICKER_ADD_FAILED_TEXT));
        } finally {
          URL.revokeObjectURL(address);
          if (alive.current) setBusy(false);
        }
      })();
    },
    [errorRef],
  );

  const remove = useCallback(
    (id: string) => {
      setStickers((list) => (list === null ? list : withoutSticker(list, id)));
      apiDeleteSticker(id).catch((error: unknown) => {
        // The server no longer has it: that is what was asked for.
        if (error instanceof ApiError && error.status === 404) return;
        errorRef.current?.(failureText(error, STICKER_DELETE_FAILED_TEXT));
        if (!alive.current) return;
        request.current += 1;
        setStickers(null);
      });
    },
    [errorRef],
  );

  return { stickers, failed, busy, retry, add, remove };
}
