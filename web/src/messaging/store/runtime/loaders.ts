// The plain list loads and badge resets of the contact and message families: group members,
// pinned messages, join requests and the moments badge.

import { apiGetAllJoinRequests, apiGetJoinRequests, apiGetMembers, apiGetPins } from '../../api';
import type { StoreRuntime } from './runtime';
import type { Settle } from './settle';

export interface LoaderActions {
  loadMembers(convId: string): Promise<void>;
  loadPins(convId: string): Promise<void>;
  loadJoinRequests(convId: string): Promise<void>;
  loadGroupNotices(): Promise<void>;
  clearJoinReqBadge(convId: string): void;
  clearMomentsBadge(): void;
}

export function createLoaders(runtime: StoreRuntime, settle: Settle): LoaderActions {
  const { store } = runtime;
  const options = runtime.requestOptions;

  /** Sends the request and dispatches its result; fails by the error rule. */
  async function load<T>(request: () => Promise<T>, apply: (reply: T) => void): Promise<void> {
    await settle(request, { apply });
  }

  return {
    loadMembers: (convId) =>
      load(
        () => apiGetMembers(convId, options),
        ({ members }) => store.dispatch({ type: 'MEMBERS_LOADED', convId, members }),
      ),
    loadPins: (convId) =>
      load(
        () => apiGetPins(convId, options),
        ({ messages }) => store.dispatch({ type: 'PINS_LOADED', convId, messages }),
      ),
    loadJoinRequests: (convId) =>
      load(
        () => apiGetJoinRequests(convId, options),
        ({ requests }) => store.dispatch({ type: 'JOIN_REQUESTS_LOADED', convId, requests }),
      ),
    loadGroupNotices: () =>
      load(
        () => apiGetAllJoinRequests(options),
        ({ requests }) => store.dispatch({ type: 'GLOBAL_JOIN_REQUESTS_LOADED', requests }),
      ),
    clearJoinReqBadge: (convId) => store.dispatch({ type: 'JOIN_REQ_BADGE_CLEAR', convId }),
    clearMomentsBadge: () => store.dispatch({ type: 'MOMENTS_BADGE_CLEAR' }),
  };
}
