import { hostBridge } from './bridge';
import { HostUnavailableError, invoke } from './core';

// Application events between windows.

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => void;

/** Listens for `event` sent to every window or to this one; resolves with the way to stop. */
export async function listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  const bridge = hostBridge();
  if (!bridge?.registerCallback) throw new HostUnavailableError();
  const callback = bridge.registerCallback((message) => handler(message as HostEvent<T>));
  let eventId: number;
  try {
    eventId = await invoke<number>('plugin:event|listen', { event, handler: callback });
  } catch (error) {
    bridge.unregisterCallback?.(callback);
    throw error;
  }
  return () => {
    bridge.unregisterCallback?.(callback);
    invoke('plugin:event|unlisten', { event, eventId }).catch(() => undefined);
  };
}

/** Sends `event` to the listeners of every window. */
export function emit(event: string, payload: unknown = null): Promise<void> {
  return invoke<void>('plugin:event|emit', { event, payload });
}

/** Sends `event` to the listeners of the window labelled `target`. */
export function emitTo(target: string, event: string, payload: unknown = null): Promise<void> {
  return invoke<void>('plugin:event|emit_to', { target, event, payload });
}

/** The event a window receives when its size changes (physical pixels). */
export const RESIZE_EVENT = 'nuvik://resize';
