import { useCallback } from 'react';
import type { CallSession, MediaSlot } from './callSession';

/** Hands an element to the session for as long as it is mounted. */
export function useMediaSlot(session: CallSession, slot: MediaSlot) {
  return useCallback((element: HTMLMediaElement | null) => session.setMediaElement(slot, element), [session, slot]);
}
