// Reading conversations: opening one, paging, history windows, jumps, read marks and typing.

import { apiGetMessages, apiMarkRead, apiSendTyping, type Message } from '../../api';
import { isConfirmed } from '../messageList';
import { latestConfirmedSeq, needsReadMark } from '../rules/reading';
import { messagesOf } from '../state';
import { ignoreFailure, RESET_MAX_ROUNDS, TYPING_THROTTLE_MS, type StoreRuntime } from './runtime';

export interface ReadingActions {
  selectConversation(id: string | null): void;
  loadOlder(id: string): void;
  loadNewer(id: string): void;
  resetToLatest(id: string): Promise<void>;
  jumpToMessage(id: string, seq: number, messageId: string): Promise<void>;
  clearPendingJump(): void;
  setChatVisible(visible: boolean): void;
  sendTyping(id: string): void;
}

export function createReading(runtime: StoreRuntime) {
  const { store } = runtime;
  const options = runtime.requestOptions;

  function markRead(convId: string, seq: number): void {
    if (!needsReadMark(store.getState().conversations.get(convId), seq)) return;
    store.dispatch({ type: 'READ_LOCAL', convId, seq });
    // The local mark stays even when the server refuses it.
    apiMarkRead(convId, seq, options).catch(ignoreFailure(runtime, runtime.guard()));
  }

  function abandonActiveWindow(exceptId: string | null): void {
    const { activeConversationId: active, hasMoreAfter } = store.getState();
    if (active !== null && active !== exceptId && hasMoreAfter[active] === true) {
      store.dispatch({ type: 'JUMP_ABANDON', convId: active });
    }
  }

  /**
   * The newest page of a conversation that is not loaded. Messages kept from before a reload may
   * be far older than that page, so they are replaced rather than merged (no hidden gap); live
   * messages that arrived while the request ran are newer than the page and are kept.
   */
  async function loadNewestPage(convId: string, isCurrent: () => boolean): Promise<Message[] | null> {
    const page = await apiGetMessages(convId, undefined, options);
    if (!isCurrent()) return null;
    const held = messagesOf(store.getState(), convId);
    const pageEnd = page.messages.at(-1)?.seq ?? -Infinity;
    const stale = held.findLast(isConfirmed) !== undefined;
    const newer = stale ? held.toArray().filter((message) => isConfirmed(message) && message.seq > pageEnd) : [];
    store.dispatch({
      type: 'MESSAGES_LOADED',
      convId,
      messages: newer.length > 0 ? [...page.messages, ...newer] : page.messages,
      hasMore: page.hasMore,
      replace: stale,
    });
    return page.messages;
  }

  function selectConversation(id: string | null): void {
    abandonActiveWindow(id);
    store.dispatch({ type: 'SELECT_CONV', id });
    if (id === null) return;
    const state = store.getState();
    if (state.loaded[id]) {
      const seq = latestConfirmedSeq(state.messages.get(id));
      if (seq !== null) markRead(id, seq);
      return;
    }
    const isCurrent = runtime.guard();
    loadNewestPage(id, isCurrent).then((messages) => {
      const last = messages?.at(-1);
      if (last) markRead(id, last.seq);
    }, ignoreFailure(runtime, isCurrent));
  }

  /**
   * The page before the first confirmed message. It adjoins only the list that still holds that
   * message: when the list was replaced meanwhile (a newest page after a reload, a history
   * window), merging it would leave the messages between the two out of both, so the page is
   * dropped and asked again before the current list's first message.
   */
  function loadOlder(id: string): void {
    const state = store.getState();
    const first = messagesOf(state, id).toArray().find(isConfirmed);
    if (!first || state.hasMore[id] === false) return;
    const isCurrent = runtime.guard();
    apiGetMessages(id, { before: first.seq }, options).then((page) => {
      if (!isCurrent()) return;
      const now = store.getState();
      const anchor = messagesOf(now, id).get(first.id);
      if (anchor && isConfirmed(anchor)) {
        store.dispatch({ type: 'MESSAGES_LOADED', convId: id, messages: page.messages, hasMore: page.hasMore });
      } else if (now.activeConversationId === id) {
        loadOlder(id);
      }
    }, ignoreFailure(runtime, isCurrent));
  }

  function loadNewer(id: string): void {
    const state = store.getState();
    const last = messagesOf(state, id).findLast(isConfirmed);
    if (state.hasMoreAfter[id] !== true || runtime.newerInFlight.has(id) || !last) return;
    runtime.newerInFlight.add(id);
    const isCurrent = runtime.guard();
    apiGetMessages(id, { after: last.seq }, options)
      .then((page) => {
        if (!isCurrent()) return;
        const more = page.hasMoreAfter === true;
        store.dispatch({ type: 'MESSAGES_NEWER', convId: id, messages: page.messages, hasMoreAfter: more });
        const end = page.messages.at(-1);
        if (!more && end && store.getState().activeConversationId === id) markRead(id, end.seq);
      }, ignoreFailure(runtime, isCurrent))
      .finally(() => runtime.newerInFlight.delete(id));
  }

  async function resetToLatest(id: string): Promise<void> {
    if (runtime.resetInFlight.has(id)) return;
    runtime.resetInFlight.add(id);
    const isCurrent = runtime.guard();
    try {
      for (let round = 0; round < RESET_MAX_ROUNDS; round++) {
        const page = await apiGetMessages(id, undefined, options);
        if (!isCurrent()) return;
        store.dispatch({ type: 'MESSAGES_LOADED', convId: id, messages: page.messages, hasMore: page.hasMore, replace: true });
        const end = page.messages.at(-1);
        const state = store.getState();
        if (end && state.activeConversationId === id && runtime.chatVisible) markRead(id, end.seq);
        const newestAt = state.conversations.get(id)?.lastMessage?.at;
        // Another round only when a newer message arrived while this page was on its way.
        if (!newestAt || (end && end.createdAt >= newestAt)) return;
      }
    } catch (error) {
      if (isCurrent()) runtime.isAuthFailure(error);
      throw error;
    } finally {
      runtime.resetInFlight.delete(id);
    }
  }

  async function jumpToMessage(id: string, seq: number, messageId: string): Promise<void> {
    if (store.getState().activeConversationId !== id) {
      abandonActiveWindow(id);
      store.dispatch({ type: 'SELECT_CONV', id });
    }
    const state = store.getState();
    const held = state.messages.get(id)?.get(messageId);
    if (state.loaded[id] && held && isConfirmed(held)) {
      store.dispatch({ type: 'PENDING_JUMP', convId: id, messageId, nonce: ++runtime.jumpNonce });
      return;
    }
    const isCurrent = runtime.guard();
    try {
      const page = await apiGetMessages(id, { around: seq }, options);
      if (!isCurrent() || store.getState().activeConversationId !== id) return;
      store.dispatch({
        type: 'MESSAGES_AROUND',
        convId: id,
        messages: page.messages,
        hasMoreBefore: page.hasMoreBefore ?? page.hasMore,
        hasMoreAfter: page.hasMoreAfter === true,
        targetId: messageId,
        nonce: ++runtime.jumpNonce,
      });
    } catch (error) {
      if (!isCurrent()) throw error;
      const now = store.getState();
      // Something must show: the newest page of a conversation that had nothing loaded.
      if (now.activeConversationId === id && !now.loaded[id]) selectConversation(id);
      runtime.isAuthFailure(error);
      throw error;
    }
  }

  function setChatVisible(visible: boolean): void {
    runtime.chatVisible = visible;
    if (!visible) return;
    const state = store.getState();
    const active = state.activeConversationId;
    if (active === null || !state.loaded[active]) return;
    const seq = latestConfirmedSeq(state.messages.get(active));
    if (seq !== null) markRead(active, seq);
  }

  function sendTyping(id: string): void {
    const now = runtime.deps.now();
    const last = runtime.lastTypingSent.get(id);
    if (last !== undefined && now - last < TYPING_THROTTLE_MS) return;
    runtime.lastTypingSent.set(id, now);
    apiSendTyping(id, options).catch(() => undefined);
  }

  const actions: ReadingActions = {
    selectConversation,
    loadOlder,
    loadNewer,
    resetToLatest,
    jumpToMessage,
    clearPendingJump: () => store.dispatch({ type: 'PENDING_JUMP_CLEAR' }),
    setChatVisible,
    sendTyping,
  };
  return { actions, markRead };
}
