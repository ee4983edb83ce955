// Every live event goes first, unchanged, to the onWsEvent listeners, then becomes actions.
// Per-user changes come in bursts (a whole team going online); they are held until the next
// frame and applied as one change, so a burst costs one redraw. Any other event applies the
// held ones first, so the order in which the state sees the events stays theirs.

import { apiMarkRead, type Message } from '../../api';
import type { WsEvent } from '../../events';
import type { ChatAction } from '../actions';
import { ignoreFailure, TYPING_CLEAR_MS, type Run, type StoreRuntime } from './runtime';

/** The action of a per-user event, which waits for the next frame; null for any other event. */
export function perFrameAction(event: WsEvent): ChatAction | null {
  switch (event.type) {
    case 'presence':
      return { type: 'PRESENCE', userId: event.userId, online: event.online };
    case 'user.updated':
      return { type: 'USERS_UPSERT', users: [event.user] };
    default:
      return null;
  }
}

/**
 * Whether `next` makes a held action moot: a user's newer presence decides alone, so a burst
 * that ends where it began changes nothing.
 */
function overrides(next: ChatAction, held: ChatAction): boolean {
  return next.type === 'PRESENCE' && held.type === 'PRESENCE' && held.userId === next.userId;
}

interface HeldActions {
  run: Run;
  actions: ChatAction[];
  cancel: () => void;
}

export interface LiveEventHooks {
  refreshStore(): Promise<void>;
  resetToLatest(convId: string): Promise<void>;
  loadMembers(convId: string): Promise<void>;
}

export function createLiveEvents(runtime: StoreRuntime, hooks: LiveEventHooks) {
  const { store } = runtime;
  let held: HeldActions | null = null;

  function applyHeld(): void {
    if (held === null) return;
    const { run, actions, cancel } = held;
    held = null;
    cancel();
    if (!run.cancelled) store.dispatchAll(actions);
  }

  function hold(run: Run, action: ChatAction): void {
    if (held !== null && held.run !== run) applyHeld();
    held ??= { run, actions: [], cancel: runtime.deps.nextFrame(applyHeld) };
    held.actions = held.actions.filter((earlier) => !overrides(action, earlier));
    held.actions.push(action);
  }

  function stopTypingTimer(run: Run, convId: string): void {
    const timer = run.typingTimers.get(convId);
    if (timer !== undefined) clearTimeout(timer);
    run.typingTimers.delete(convId);
  }

  function setTyping(run: Run, convId: string, userId: string): void {
    if (userId === store.getState().meId) return;
    store.dispatch({ type: 'TYPING_SET', convId, userId, at: runtime.deps.now() });
    stopTypingTimer(run, convId);
    run.typingTimers.set(
      convId,
      setTimeout(() => {
        run.typingTimers.delete(convId);
        store.dispatch({ type: 'TYPING_CLEAR', convId });
      }, TYPING_CLEAR_MS),
    );
  }

  // The message, the end of the sender's typing and my read mark land as one change: views
  // never see the open conversation's unread count rise and fall again.
  function messageNew(run: Run, message: Message, event: Extract<WsEvent, { type: 'message.new' }>): void {
    const convId = message.conversationId;
    const state = store.getState();
    const actions: ChatAction[] = [
      { type: 'MESSAGE_NEW', message, conversation: event.conversation, clientId: event.clientId ?? null },
    ];
    if (state.typing[convId]?.userId === message.senderId) {
      stopTypingTimer(run, convId);
      actions.push({ type: 'TYPING_CLEAR', convId });
    }
    const inHistory = state.hasMoreAfter[convId] === true;
    const read = !inHistory && state.activeConversationId === convId && runtime.chatVisible && message.senderId !== state.meId;
    if (read) actions.push({ type: 'READ_LOCAL', convId, seq: message.seq });
    store.dispatchAll(actions);
    if (inHistory) hooks.resetToLatest(convId).catch(() => undefined);
    else if (read) apiMarkRead(convId, message.seq, runtime.requestOptions).catch(ignoreFailure(runtime, runtime.guard()));
  }

  function apply(run: Run, event: WsEvent): void {
    switch (event.type) {
      case 'connection':
        return store.dispatch({ type: 'CONNECTION', status: event.online ? 'online' : 'offline' });
      case 'reconnected':
        return void hooks.refreshStore();
      case 'auth-expired':
        return runtime.session.signOut();
      case 'message.new':
        return messageNew(run, event.message, event);
      case 'conversation.read':
        return store.dispatch({ type: 'PEER_READ', convId: event.conversationId, userId: event.userId, seq: event.seq });
      case 'friend.request':
        return store.dispatch({ type: 'REQUEST_IN', request: event.request });
      case 'friend.accepted':
        return store.dispatch({ type: 'FRIEND_ADDED', friend: event.friend, conversation: event.conversation });
      case 'friend.request.handled':
        return store.dispatch({ type: 'REQUEST_REMOVE', requestId: event.requestId, box: 'outgoing' });
      case 'friend.removed':
        return store.dispatch({ type: 'FRIEND_REMOVED', friendId: event.userId });
      case 'user.avatar-updated':
        return runtime.deps.refreshAllAvatars();
      case 'conversation.upsert': {
        const convId = event.conversation.id;
        store.dispatch({ type: 'CONV_UPSERT', conversation: event.conversation });
        if (store.getState().members[convId]) hooks.loadMembers(convId).catch(() => undefined);
        return;
      }
      case 'conversation.removed':
        return store.dispatch({ type: 'CONV_REMOVED', convId: event.conversationId });
      case 'conversation.join-request':
        return store.dispatch({ type: 'JOIN_REQUEST_IN', request: event.request });
      case 'message.pinned':
        return store.dispatch({ type: 'MESSAGE_PINNED', convId: event.conversationId, message: event.message });
      case 'message.unpinned':
        return store.dispatch({ type: 'MESSAGE_UNPINNED', convId: event.conversationId, messageId: event.messageId });
      case 'message.updated':
        return store.dispatch({ type: 'MESSAGE_UPDATED', convId: event.conversationId, message: event.message });
      case 'message.reaction':
        return store.dispatch({
          type: 'MESSAGE_REACTION',
          convId: event.conversationId,
          messageId: event.messageId,
          reactions: event.reactions ?? [],
        });
      case 'typing':
        return setTyping(run, event.conversationId, event.userId);
      case 'moment.new':
        return store.dispatch({ type: 'MOMENTS_BADGE_INC' });
      default:
        // Calls and discussion rooms: only the listeners.
        return;
    }
  }

  return function handleLiveEvent(run: Run, event: WsEvent): void {
    if (run.cancelled) return;
    for (const listener of [...runtime.eventListeners]) {
      // A failing listener costs neither the others nor the store their event.
      try {
        listener(event);
      } catch (error) {
        console.error('[chat-store] event listener failed', error);
      }
    }
    if (run.cancelled) return;
    const perFrame = perFrameAction(event);
    if (perFrame) return hold(run, perFrame);
    applyHeld();
    apply(run, event);
  };
}
