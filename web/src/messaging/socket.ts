// The one live-event socket of a signed-in session: keep-alive ping, reconnection with
// back-off for ever, and a stop on the server's session-expired close. An open socket found
// dead (socketHealth.ts) is given up at once and reconnected the usual way, taking the page's
// HTTP connections to the server with it, so the refresh after the reopen gets through.

import { MESSAGING_BASE_URL } from './api/baseUrl';
import { dropDeadConnections, onNetworkFailure } from './api/connections';
import { parseWsEvent, type WsEvent, type WsEventListener } from './events';
import { pathDead, WAKE_CHECK_MS, type HealthSignal } from './socketHealth';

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

/** What the page tells the socket and does for it; replaceable in tests. */
export interface SocketEnv {
  /** The local clock. */
  now(): number;
  isHidden(): boolean;
  /** Calls back on the document's visibility changes and the engine's network events; returns the unsubscribe. */
  watchPage(listener: (change: PageChange) => void): () => void;
  /** Calls back with the start time of every REST request that found no network; returns the unsubscribe. */
  onRequestFailed(listener: (startedAt: number) => void): () => void;
  /** The socket's path died: the page's other connections to the server are taken to have died with it. */
  pathLost(): void;
}

export type PageChange = 'hidden' | 'visible' | 'online' | 'offline';

function watchPage(listener: (change: PageChange) => void): () => void {
  if (typeof window === 'undefined' || typeof document === 'undefined') return () => {};
  const visibility = () => listener(document.visibilityState === 'hidden' ? 'hidden' : 'visible');
  const online = () => listener('online');
  const offline = () => listener('offline');
  document.addEventListener('visibilitychange', visibility);
  window.addEventListener('online', online);
  window.addEventListener('offline', offline);
  return () => {
    document.removeEventListener('visibilitychange', visibility);
    window.removeEventListener('online', online);
    window.removeEventListener('offline', offline);
  };
}

export const pageSocketEnv: SocketEnv = {
  now: () => Date.now(),
  isHidden: () => typeof document !== 'undefined' && document.visibilityState === 'hidden',
  watchPage,
  onRequestFailed: onNetworkFailure,
  pathLost: () => void dropDeadConnections(MESSAGING_BASE_URL),
};

export interface SocketClient {
  /** The listener gets every event, server-sent and client-made. Returns the unsubscribe. */
  onEvent(listener: WsEventListener): () => void;
  /** Ends the client for good. */
  dispose(): void;
}

/** What the open socket has seen of the server, for the health rules. */
interface Heard {
  /** Local time the server was last heard (the open counts). */
  at: number;
  /** A pong came on this socket. */
  answering: boolean;
  pinged: boolean;
  sincePing: boolean;
}

export function createSocket(token: string, env: SocketEnv = pageSocketEnv): SocketClient {
  const listeners = new Set<WsEventListener>();
  let socket: WebSocket | null = null;
  let open: { ws: WebSocket; heard: Heard; offlineSeen: boolean } | null = null;
  let hiddenSince: number | null = env.isHidden() ? env.now() : null;
  let disposed = false;
  let delay = RECONNECT_MIN_MS;
  let pingTimer: ReturnType<typeof setInterval> | null = null;
  let wakeTimer: ReturnType<typeof setTimeout> | null = null;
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

  /** Gives the open socket up when the signal says its path is dead. */
  function judge(signal: HealthSignal): void {
    if (open === null || !pathDead(signal)) return;
    const { ws } = open;
    // Closing a socket whose path is dead would wait for the server's closing handshake: it is
    // let go at once, and nothing it does later counts.
    socket = null;
    ws.onopen = ws.onmessage = ws.onclose = null;
    try {
      ws.close();
    } catch {
      // already closing
    }
    env.pathLost();
    handleClose(0);
  }

  // Runs while the client lives: a sleep while no socket is open (waiting to reconnect) may have
  // killed the paths of the page's HTTP connections all the same, and the refresh after the next
  // open needs them.
  function scheduleWakeCheck(): void {
    const dueAt = env.now() + WAKE_CHECK_MS;
    wakeTimer = setTimeout(() => {
      scheduleWakeCheck();
      const signal: HealthSignal = { kind: 'wake-check', dueAt, firedAt: env.now(), hidden: env.isHidden() };
      if (open !== null) judge(signal);
      else if (pathDead(signal)) env.pathLost();
    }, WAKE_CHECK_MS);
  }

  function handleOpen(ws: WebSocket): void {
    stopConnectionTimers();
    const state = { ws, heard: { at: env.now(), answering: false, pinged: false, sincePing: false }, offlineSeen: false };
    open = state;
    stableTimer = setTimeout(() => {
      stableTimer = null;
      delay = RECONNECT_MIN_MS;
    }, STABLE_AFTER_MS);
    pingTimer = setInterval(() => {
      const { heard } = state;
      judge({ kind: 'ping-due', answering: heard.answering, pinged: heard.pinged, heardSincePing: heard.sincePing });
      if (open !== state || ws.readyState !== WS_OPEN) return;
      ws.send(PING);
      heard.pinged = true;
      heard.sincePing = false;
    }, PING_INTERVAL_MS);
    emit({ type: 'connection', online: true });
    emit({ type: 'reconnected' });
  }

  function handleFrame(data: unknown): void {
    const event = parseWsEvent(data);
    if (open !== null) {
      const { heard } = open;
      heard.at = env.now();
      heard.sincePing = true;
      if ((event as { type?: string } | null)?.type === 'pong') heard.answering = true;
    }
    if (event) emit(event);
  }

  function handlePageChange(change: PageChange): void {
    if (change === 'hidden') {
      hiddenSince ??= env.now();
      return;
    }
    if (change === 'visible') {
      const since = hiddenSince;
      hiddenSince = null;
      judge({ kind: 'visible', hiddenSince: since, at: env.now() });
      return;
    }
    if (change === 'offline') {
      if (open !== null) open.offlineSeen = true;
      return;
    }
    if (open !== null) judge({ kind: 'online', offlineSeen: open.offlineSeen });
  }

  function handleClose(code: number): void {
    socket = null;
    open = null;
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
      if (current()) handleFrame(message.data);
    };
    ws.onclose = (close: CloseEvent) => {
      if (socket === ws) handleClose(close.code);
    };
  }

  const unwatchPage = env.watchPage(handlePageChange);
  const unwatchRequests = env.onRequestFailed((startedAt) => {
    if (open !== null) judge({ kind: 'request-failed', startedAt, heardAt: open.heard.at });
  });
  scheduleWakeCheck();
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
      unwatchPage();
      unwatchRequests();
      stopConnectionTimers();
      if (wakeTimer !== null) clearTimeout(wakeTimer);
      wakeTimer = null;
      if (reconnectTimer !== null) clearTimeout(reconnectTimer);
      reconnectTimer = null;
      listeners.clear();
      socket?.close();
    },
  };
}
