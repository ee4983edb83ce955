// How an awaitable store action ends: its reply is applied while the run is current; on a
// failure its optimistic step is undone, the error rule runs, and the caller gets the error.

import { ApiError } from '../../api';
import type { StoreRuntime } from './runtime';

export interface SettleSteps<T> {
  /** Turns the reply into reducer actions. */
  apply?(reply: T): void;
  /** Undoes the optimistic step; runs before the error rule. */
  undo?(error: unknown): void;
}

export type Settle = <T>(request: () => Promise<T>, steps?: SettleSteps<T>) => Promise<T>;

export function createSettle(runtime: StoreRuntime): Settle {
  return async (request, steps = {}) => {
    const isCurrent = runtime.guard();
    try {
      const reply = await request();
      if (isCurrent()) steps.apply?.(reply);
      return reply;
    } catch (error) {
      if (isCurrent()) steps.undo?.(error);
      return failWith(runtime, isCurrent, error);
    }
  };
}

/** The error rule (while the run is current), then the failure to the caller. */
export function failWith(runtime: StoreRuntime, isCurrent: () => boolean, error: unknown): never {
  if (isCurrent()) runtime.isAuthFailure(error);
  throw error;
}

export function isNotFound(error: unknown): boolean {
  return error instanceof ApiError && error.status === 404;
}
