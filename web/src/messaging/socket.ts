// The one live-event socket of a signed-in session: keep-alive ping, reconnection with
// back-off for ever, and a stop on the server's session-expired close.

import { MESSAGING_BASE_URL } from './api/baseUrl';
import { parseWsEvent, type WsEvent, type WsEventListener } from './events';

export const PING_INTERVAL_MS = 30_000;
export const RECONNECT_MIN_MS = 1_000;
export const RECONNECT_MAX_MS = 30_000;
/** A connection open this long sets the delay back to RECONNECT_MIN_MS. */
export const STABLE_AFTER_MS = 5_000;
export const SESSION_EXPIRED_CLOSE_CODE = 4001;

const PING = JSON.stringify({ type: 'ping' });
const WS_OPEN = 1;

/** The token travels only in the address; the socket request carries no other credential. */
export function socketAddress(token: string, baseUrl: string = MESSAGING_BASE_URL): string {
  return `${baseUrl.replace(/^http/, 'ws')}/ws?token=${encodeURIComponent(token)}`;
}

export interface SocketClient {
  /** The listener gets every event, server-sent and client-made. Returns the unsubscribe. */
  onEvent(listener: WsEventListener): () => void;
  /** Ends the client for good. */
  dispose(): void;
}

export function createSocket(token: string): SocketClient {
  const listeners = new Set<WsEventListener>();
  let socket: WebSocket | null = null;
  let disposed = false;
  let delay = RECONNECT_MIN_MS;
  let pingTimer: ReturnType<typeof setInterval> | null = null;
  let stableTimer: ReturnType<typeof setTimeout> | null = null;
  let reconnectTimer: ReturnType<typeof setTimeout> | null = null;

  function emit(event: WsEvent): void {
    for (const listener of [...listeners]) {
      // One failing listener must not cost the others their event, nor the socket its reconnection.
      try {
        listener(event);
      } catch (error) {
        console.error('[socket] listener failed', error);
      }
    }
  }

  function stopConnectionTimers(): void {
    if (pingTimer !== null) clearInterval(pingTimer);
    if (stableTimer !== null) clearTimeout(stableTimer);
    pingTimer = null;
    stableTimer = null;
  }

  function handleOpen(ws: WebSocket): void {
    stopConnectionTimers();
    stableTimer = setTimeout(() => {
      stableTimer = null;
      delay = RECONNECT_MIN_MS;
    }, STABLE_AFTER_MS);
    pingTimer = setInterval(() => {
      if (ws.readyState === WS_OPEN) ws.send(PING);
    }, PING_INTERVAL_MS);
    emit({ type: 'connection', online: true });
    emit({ type: 'reconnected' });
  }

  function handleClose(code: number): void {
    socket = null;
    stopConnectionTimers();
    emit({ type: 'connection', online: false });
    if (disposed) return;
    if (code === SESSION_EXPIRED_CLOSE_CODE) {
      emit({ type: 'auth-expired' });
      return;
    }
    reconnectTimer = setTimeout(() => {
      reconnectTimer = null;
      connect();
    }, delay);
    delay = Math.min(delay * 2, RECONNECT_MAX_MS);
  }

  function connect(): void {
    if (disposed) return;
    let ws: WebSocket;
    try {
      ws = new WebSocket(socketAddress(token));
    } catch {
      // An address the browser refuses is treated like a connection that closed at once.
      handleClose(0);
      return;
    }
    socket = ws;
    // Only the current socket's events count; a disposed client ignores a late open.
    const current = () => socket === ws && !disposed;
    ws.onopen = () => {
      if (current()) handleOpen(ws);
    };
    ws.onmessage = (message: MessageEvent) => {
      if (!current()) return;
      const event = parseWsEvent(message.data);
      if (event) emit(event);
    };
    ws.onclose = (close: CloseEvent) => {
      if (socket === ws) handleClose(close.code);
    };
  }

  connect();

  return {
    onEvent(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      stopConnectionTimers();
      if (reconnectTimer !== null) clearTimeout(reconnectTimer);
      reconnectTimer = null;
      listeners.clear();
      socket?.close();
    },
  };
}
