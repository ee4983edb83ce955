// The list loads that start-up and live events need (block list, group members) and the other
// plain loads and badge resets of the contact and message families.

import { apiGetAllJoinRequests, apiGetBlocks, apiGetJoinRequests, apiGetMembers, apiGetPins } from '../../api';
import type { StoreRuntime } from './runtime';

export interface LoaderActions {
  loadBlocks(): Promise<void>;
  loadMembers(convId: string): Promise<void>;
  loadPins(convId: string): Promise<void>;
  loadJoinRequests(convId: string): Promise<void>;
  loadGroupNotices(): Promise<void>;
  clearJoinReqBadge(convId: string): void;
  clearMomentsBadge(): void;
}

export function createLoaders(runtime: StoreRuntime): LoaderActions {
  const { store } = runtime;
  const options = runtime.requestOptions;

  /** Sends the request; dispatches its result while the run is current; fails by the error rule. */
  async function load<T>(request: Promise<T>, apply: (reply: T) => void): Promise<void> {
    const isCurrent = runtime.guard();
    try {
      const reply = await request;
      if (isCurrent()) apply(reply);
    } catch (error) {
      if (isCurrent()) runtime.isAuthFailure(error);
      throw error;
    }
  }

  return {
    loadBlocks() {
      // A block or unblock made while this request runs raises the counter; its list then wins.
      const generation = ++runtime.blocksGeneration;
      return load(apiGetBlocks(options), ({ users }) => {
        if (generation === runtime.blocksGeneration) store.dispatch({ type: 'BLOCKS_LOADED', users });
      });
    },
    loadMembers: (convId) =>
      load(apiGetMembers(convId, options), ({ members }) => store.dispatch({ type: 'MEMBERS_LOADED', convId, members })),
    loadPins: (convId) =>
      load(apiGetPins(convId, options), ({ messages }) => store.dispatch({ type: 'PINS_LOADED', convId, messages })),
    loadJoinRequests: (convId) =>
      load(apiGetJoinRequests(convId, options), ({ requests }) =>
        store.dispatch({ type: 'JOIN_REQUESTS_LOADED', convId, requests }),
      ),
    loadGroupNotices: () =>
      load(apiGetAllJoinRequests(options), ({ requests }) =>
        store.dispatch({ type: 'GLOBAL_JOIN_REQUESTS_LOADED', requests }),
      ),
    clearJoinReqBadge: (convId) => store.dispatch({ type: 'JOIN_REQ_BADGE_CLEAR', convId }),
    clearMomentsBadge: () => store.dispatch({ type: 'MOMENTS_BADGE_CLEAR' }),
  };
}
