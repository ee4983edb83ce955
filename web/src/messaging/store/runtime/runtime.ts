// What every store action shares: the store, the session it is bound to, the current run and
// the error rule. The token is fixed for the runtime's life, so a chain of requests started by
// one session never goes on with another's, and a late reply of a cancelled run is dropped.

import { ApiError, type RequestOptions } from '../../api';
import type { WsEventListener } from '../../events';
import type { SocketClient } from '../../socket';
import type { ChatStore } from '../chatStore';

export const BOOTSTRAP_RETRY_MS = 5_000;
/** A first-load request that has not answered by then counts as failed and is retried. */
export const BOOTSTRAP_TIMEOUT_MS = 15_000;
export const TYPING_CLEAR_MS = 6_000;
export const TYPING_THROTTLE_MS = 3_000;
export const RESET_MAX_ROUNDS = 3;

/**
 * When a send that has not been answered shows as failed: `replyMs` after it went out, plus
 * for an upload the time its bytes take at the slowest rate still counted as progress, so a
 * large file on a slow link is never failed while it is still going.
 */
export interface SendDeadline {
  replyMs: number;
  uploadBytesPerSecond: number;
}

export const SEND_UPLOAD_MIN_BYTES_PER_SECOND = 16 * 1024;

export function sendDeadlineMs(deadline: SendDeadline, uploadBytes: number): number {
  return deadline.replyMs + Math.ceil((uploadBytes * 1000) / deadline.uploadBytesPerSecond);
}

/** What the store takes from the signed-in session. */
export interface ChatSession {
  token: string;
  signOut(): void;
}

/** Outside services, replaceable in tests. */
export interface ChatDeps {
  createSocket(token: string): SocketClient;
  /** Every avatar on the page is reloaded. */
  refreshAllAvatars(): void;
  now(): number;
  sendDeadline: SendDeadline;
  /** Calls back once at the next frame; returns the cancel. */
  nextFrame(callback: () => void): () => void;
}

/** One start-up of the store; cancelled when the provider goes away. */
export interface Run {
  cancelled: boolean;
  started: boolean;
  socket: SocketClient | null;
  retryTimer: ReturnType<typeof setTimeout> | null;
  typingTimers: Map<string, ReturnType<typeof setTimeout>>;
}

export interface StoreRuntime {
  readonly store: ChatStore;
  readonly session: ChatSession;
  readonly deps: ChatDeps;
  run: Run;
  /** The request options of this session: its own token, whatever is stored by then. */
  readonly requestOptions: RequestOptions;
  /** A check that stays true while the run current now is not cancelled. */
  guard(): () => boolean;
  /** 401 or UNAUTHORIZED signs out (only while the run is current) and counts as handled. */
  isAuthFailure(error: unknown): boolean;
  chatVisible: boolean;
  readonly eventListeners: Set<WsEventListener>;
  readonly lastTypingSent: Map<string, number>;
  readonly newerInFlight: Set<string>;
  readonly resetInFlight: Set<string>;
  jumpNonce: number;
  blocksGeneration: number;
}

export function newRun(): Run {
  return { cancelled: false, started: false, socket: null, retryTimer: null, typingTimers: new Map() };
}

export function isAuthError(error: unknown): error is ApiError {
  return error instanceof ApiError && (error.status === 401 || error.code === 'UNAUTHORIZED');
}

export function createRuntime(store: ChatStore, session: ChatSession, deps: ChatDeps): StoreRuntime {
  const runtime: StoreRuntime = {
    store,
    session,
    deps,
    run: newRun(),
    requestOptions: { token: session.token },
    guard() {
      const run = runtime.run;
      return () => runtime.run === run && !run.cancelled;
    },
    isAuthFailure(error) {
      if (!isAuthError(error)) return false;
      if (!runtime.run.cancelled) session.signOut();
      return true;
    },
    chatVisible: false,
    eventListeners: new Set(),
    lastTypingSent: new Map(),
    newerInFlight: new Set(),
    resetInFlight: new Set(),
    jumpNonce: 0,
    blocksGeneration: 0,
  };
  return runtime;
}

/** For fire-and-forget steps: the error rule, every other failure dropped. */
export function ignoreFailure(runtime: StoreRuntime, isCurrent: () => boolean) {
  return (error: unknown): void => {
    if (isCurrent()) runtime.isAuthFailure(error);
  };
}
