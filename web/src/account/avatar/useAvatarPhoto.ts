import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { avatarPhotoUrl } from './avatarAddress';
import { avatarOverrideUrl, avatarVersion, clearAvatarOverride, subscribeAvatarVersion } from './avatarCaches';
import { photoErrorStep } from './photoRetry';

interface PhotoState {
  /** The user and version this state belongs to; another one starts afresh. */
  key: string;
  failed: boolean;
  loaded: boolean;
  retry: number;
}

export interface AvatarPhoto {
  /** The address to load, or undefined when there is no photo layer. */
  src: string | undefined;
  loaded: boolean;
  /** Attach to the image: one that is complete from the cache counts as loaded at once. */
  attach: (image: HTMLImageElement | null) => void;
  onLoad: () => void;
  onError: () => void;
}

// Addresses this page has loaded once: a new tile of one shows the photo at once, with no
// second draw to fade it in.
const loadedPhotos = new Set<string>();

function freshState(key: string): PhotoState {
  return { key, failed: false, loaded: false, retry: 0 };
}

export function useAvatarPhoto(userId: string | undefined, size: number, enabled: boolean): AvatarPhoto {
  const version = useSyncExternalStore(subscribeAvatarVersion, avatarVersion, avatarVersion);
  const key = `${userId ?? ''}\u0000${version}`;
  const [stored, setStored] = useState<PhotoState>(() => freshState(key));
  const state = stored.key === key ? stored : freshState(key);
  if (stored.key !== key) setStored(state);

  const retryTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // A new user or version cancels the retry that was pending for the old one.
  useEffect(() => () => clearTimeout(retryTimer.current), [key]);

  const active = enabled && userId !== undefined && userId !== '' && !state.failed;
  const override = active ? avatarOverrideUrl(userId) : undefined;
  const src = !active
    ? undefined
    : (override ?? avatarPhotoUrl(userId, size, { version, retry: state.retry }));

  const update = useCallback(
    (change: (previous: PhotoState) => Partial<PhotoState>) =>
      setStored((previous) => (previous.key === key ? { ...previous, ...change(previous) } : previous)),
    [key],
  );

  const seen = src !== undefined && loadedPhotos.has(src);
  const onLoad = useCallback(() => {
    if (src !== undefined) loadedPhotos.add(src);
    if (!seen) update(() => ({ loaded: true }));
  }, [update, src, seen]);

  const attach = useCallback(
    (image: HTMLImageElement | null) => {
      if (image !== null && image.complete && image.naturalWidth > 0) onLoad();
    },
    [onLoad],
  );

  const usingOverride = override !== undefined;
  const retry = state.retry;
  const onError = useCallback(() => {
    if (userId === undefined) return;
    const step = photoErrorStep(usingOverride, retry);
    if (step.kind === 'drop-override') {
      // Raises the version, so the normal address loads next.
      clearAvatarOverride(userId);
    } else if (step.kind === 'retry') {
      clearTimeout(retryTimer.current);
      retryTimer.current = setTimeout(
        () => update((previous) => ({ retry: previous.retry + 1, loaded: false })),
        step.delayMs,
      );
    } else {
      update(() => ({ failed: true }));
    }
  }, [userId, usingOverride, retry, update]);

  return { src, loaded: active && (state.loaded || seen), attach, onLoad, onError };
}
