import { useEffect } from 'react';
import { listen, type UnlistenFn } from '../../host/event';
import { SHARE_STOP_EVENT } from '../screenShare';

export type ListenToShareStop = (onStop: () => void) => Promise<UnlistenFn>;

export const listenToShareStop: ListenToShareStop = (onStop) => listen(SHARE_STOP_EVENT, onStop);

/**
 * Stops the share whenever the overlay window asks; a subscription that completes only after
 * unmounting is removed at once.
 */
export function useShareStopEvent(enabled: boolean, listenTo: ListenToShareStop, onStop: () => void): void {
  useEffect(() => {
    if (!enabled) return;
    let unmounted = false;
    let unlisten: UnlistenFn | undefined;
    listenTo(onStop).then(
      (remove) => {
        if (unmounted) remove();
        else unlisten = remove;
      },
      (error: unknown) => console.warn('订阅 share:stop 失败:', error),
    );
    return () => {
      unmounted = true;
      unlisten?.();
    };
  }, [enabled, listenTo, onStop]);
}
