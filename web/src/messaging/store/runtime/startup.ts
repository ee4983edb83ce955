// The first load with its retry, the refresh after every reopen of the socket, and the
// cancellation of a run.

import { ApiError, apiGetMessages } from '../../api';
import type { WsEvent } from '../../events';
import { fetchContactLists, fetchFirstLoad, takeFirstLoad } from './firstLoad';
import { BOOTSTRAP_RETRY_MS, type Run, type StoreRuntime } from './runtime';

export interface Startup {
  bootstrapStore(run: Run): Promise<void>;
  refreshStore(): Promise<void>;
  cancel(run: Run): void;
}

export function createStartup(
  runtime: StoreRuntime,
  loadBlocks: () => Promise<void>,
  handleLiveEvent: (run: Run, event: WsEvent) => void,
): Startup {
  const { store, session } = runtime;

  async function bootstrapStore(run: Run): Promise<void> {
    run.retryTimer = null;
    try {
      // The load started at sign-in when there is one; a retry asks again.
      const { me, lists } = await (takeFirstLoad(session.token) ?? fetchFirstLoad(session.token));
      if (run.cancelled) return;
      store.dispatch({ type: 'BOOTSTRAP', me, ...lists });
    } catch (error) {
      if (run.cancelled) return;
      // The first load signs out on the status alone.
      if (error instanceof ApiError && error.status === 401) {
        session.signOut();
        return;
      }
      store.dispatch({ type: 'CONNECTION', status: 'offline' });
      run.retryTimer = setTimeout(() => void bootstrapStore(run), BOOTSTRAP_RETRY_MS);
      return;
    }
    loadBlocks().catch(() => undefined);
    const socket = runtime.deps.createSocket(session.token);
    run.socket = socket;
    socket.onEvent((event) => handleLiveEvent(run, event));
  }

  async function refreshStore(): Promise<void> {
    const isCurrent = runtime.guard();
    loadBlocks().catch(() => undefined);
    const { incoming, outgoing } = store.getState();
    try {
      const lists = await fetchContactLists(runtime.requestOptions);
      if (!isCurrent()) return;
      store.dispatch({ type: 'REFRESH', requestsBefore: { incoming, outgoing }, ...lists });
      const { activeConversationId: active, loaded } = store.getState();
      if (active === null || !loaded[active]) return;
      const page = await apiGetMessages(active, undefined, runtime.requestOptions);
      if (!isCurrent()) return;
      store.dispatch({ type: 'MESSAGES_LOADED', convId: active, messages: page.messages, hasMore: page.hasMore, replace: true });
    } catch (error) {
      // Other failures keep the state; the next reopen refreshes again.
      if (isCurrent()) runtime.isAuthFailure(error);
    }
  }

  function cancel(run: Run): void {
    run.cancelled = true;
    if (run.retryTimer !== null) clearTimeout(run.retryTimer);
    run.retryTimer = null;
    for (const timer of run.typingTimers.values()) clearTimeout(timer);
    run.typingTimers.clear();
    run.socket?.dispose();
    run.socket = null;
  }

  return { bootstrapStore, refreshStore, cancel };
}
