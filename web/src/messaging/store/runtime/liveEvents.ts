// Every live event goes first, unchanged, to the onWsEvent listeners; then the store applies it
// at once, so a listener of the next event (and any action) sees the state it left. The views
// are told once per frame: the events of a frame are staged into one change, each against the
// state the earlier ones left, so a burst of any size costs one redraw per frame. The requests
// they call for (read marks, reloads) go out at that frame, one per conversation however many
// of its events came. The end of typing, when its timer runs out, is told at a frame too. A reopen and an expired session, which come once, end the frame and act
// at once.

import { apiMarkRead } from '../../api';
import type { MessageNewEvent, WsEvent } from '../../events';
import type { ChatBatch } from '../reducer/batch';
import { ignoreFailure, TYPING_CLEAR_MS, type Run, type StoreRuntime } from './runtime';

export interface LiveEventHooks {
  refreshStore(): Promise<void>;
  resetToLatest(convId: string): Promise<void>;
  loadMembers(convId: string): Promise<void>;
}

/** The frame whose events are staged and not yet told to the views. */
interface OpenFrame {
  run: Run;
  after: FollowUps;
  cancel: () => void;
}

/** What a frame's events ask for besides the change of the state, done after it. */
interface FollowUps {
  /** Conversation id -> the seq to mark read up to. */
  reads: Map<string, number>;
  resets: Set<string>;
  memberReloads: Set<string>;
  avatars: boolean;
}

function noFollowUps(): FollowUps {
  return { reads: new Map(), resets: new Set(), memberReloads: new Set(), avatars: false };
}

export function createLiveEvents(runtime: StoreRuntime, hooks: LiveEventHooks) {
  const { store } = runtime;
  let frame: OpenFrame | null = null;

  function stopTypingTimer(run: Run, convId: string): void {
    const timer = run.typingTimers.get(convId);
    if (timer !== undefined) clearTimeout(timer);
    run.typingTimers.delete(convId);
  }

  function setTyping(run: Run, batch: ChatBatch, convId: string, userId: string): void {
    if (userId === batch.view.meId) return;
    batch.apply({ type: 'TYPING_SET', convId, userId, at: runtime.deps.now() });
    stopTypingTimer(run, convId);
    run.typingTimers.set(
      convId,
      setTimeout(() => {
        run.typingTimers.delete(convId);
        // Typing that ended together (a burst over many conversations) ends in one change.
        openFrame(run);
        store.stage((ending) => ending.apply({ type: 'TYPING_CLEAR', convId }));
      }, TYPING_CLEAR_MS),
    );
  }

  // The message, the end of the sender's typing and my read mark land in the same change: views
  // never see the open conversation's unread count rise and fall again.
  function messageNew(run: Run, batch: ChatBatch, event: MessageNewEvent, after: FollowUps): void {
    const { message } = event;
    const convId = message.conversationId;
    const state = batch.view;
    batch.apply({ type: 'MESSAGE_NEW', message, conversation: event.conversation, clientId: event.clientId ?? null });
    if (state.typing[convId]?.userId === message.senderId) {
      stopTypingTimer(run, convId);
      batch.apply({ type: 'TYPING_CLEAR', convId });
    }
    if (state.hasMoreAfter[convId] === true) {
      after.resets.add(convId);
      return;
    }
    if (state.activeConversationId !== convId || !runtime.chatVisible || message.senderId === state.meId) return;
    batch.apply({ type: 'READ_LOCAL', convId, seq: message.seq });
    after.reads.set(convId, Math.max(after.reads.get(convId) ?? message.seq, message.seq));
  }

  function apply(run: Run, batch: ChatBatch, event: WsEvent, after: FollowUps): void {
    switch (event.type) {
      case 'connection':
        return batch.apply({ type: 'CONNECTION', status: event.online ? 'online' : 'offline' });
      case 'message.new':
        return messageNew(run, batch, event, after);
      case 'conversation.read':
        return batch.apply({ type: 'PEER_READ', convId: event.conversationId, userId: event.userId, seq: event.seq });
      case 'friend.request':
        return batch.apply({ type: 'REQUEST_IN', request: event.request });
      case 'friend.accepted':
        return batch.apply({ type: 'FRIEND_ADDED', friend: event.friend, conversation: event.conversation });
      case 'friend.request.handled':
        return batch.apply({ type: 'REQUEST_REMOVE', requestId: event.requestId, box: 'outgoing' });
      case 'friend.removed':
        return batch.apply({ type: 'FRIEND_REMOVED', friendId: event.userId });
      case 'presence':
        return batch.apply({ type: 'PRESENCE', userId: event.userId, online: event.online });
      case 'user.updated':
        return batch.apply({ type: 'USERS_UPSERT', users: [event.user] });
      case 'user.avatar-updated':
        after.avatars = true;
        return;
      case 'conversation.upsert': {
        const convId = event.conversation.id;
        batch.apply({ type: 'CONV_UPSERT', conversation: event.conversation });
        if (batch.view.members[convId]) after.memberReloads.add(convId);
        return;
      }
      case 'conversation.removed':
        return batch.apply({ type: 'CONV_REMOVED', convId: event.conversationId });
      case 'conversation.join-request':
        return batch.apply({ type: 'JOIN_REQUEST_IN', request: event.request });
      case 'message.pinned':
        return batch.apply({ type: 'MESSAGE_PINNED', convId: event.conversationId, message: event.message });
      case 'message.unpinned':
        return batch.apply({ type: 'MESSAGE_UNPINNED', convId: event.conversationId, messageId: event.messageId });
      case 'message.updated':
        return batch.apply({ type: 'MESSAGE_UPDATED', convId: event.conversationId, message: event.message });
      case 'message.reaction':
        return batch.apply({
          type: 'MESSAGE_REACTION',
          convId: event.conversationId,
          messageId: event.messageId,
          reactions: event.reactions ?? [],
        });
      case 'typing':
        return setTyping(run, batch, event.conversationId, event.userId);
      case 'moment.new':
        return batch.apply({ type: 'MOMENTS_BADGE_INC' });
      default:
        // Calls and discussion rooms: only the listeners.
        return;
    }
  }

  function followUp(after: FollowUps): void {
    for (const [convId, seq] of after.reads) {
      // The local mark stays even when the server refuses it.
      apiMarkRead(convId, seq, runtime.requestOptions).catch(ignoreFailure(runtime, runtime.guard()));
    }
    for (const convId of after.resets) hooks.resetToLatest(convId).catch(() => undefined);
    for (const convId of after.memberReloads) hooks.loadMembers(convId).catch(() => undefined);
    if (after.avatars) runtime.deps.refreshAllAvatars();
  }

  function endFrame(): void {
    if (frame === null) return;
    const { run, after, cancel } = frame;
    frame = null;
    cancel();
    store.publish();
    if (!run.cancelled) followUp(after);
  }

  function openFrame(run: Run): OpenFrame {
    if (frame !== null && frame.run !== run) endFrame();
    return (frame ??= { run, after: noFollowUps(), cancel: runtime.deps.nextFrame(endFrame) });
  }

  function stage(run: Run, event: WsEvent): void {
    const { after } = openFrame(run);
    store.stage((batch) => {
      // A malformed event costs the others of its frame nothing.
      try {
        apply(run, batch, event, after);
      } catch (error) {
        console.error('[chat-store] live event failed', event.type, error);
      }
    });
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
    // A reopen and an expired session act at once, with what came before them told and sent.
    if (event.type === 'reconnected' || event.type === 'auth-expired') {
      endFrame();
      if (event.type === 'reconnected') void hooks.refreshStore();
      else runtime.session.signOut();
      return;
    }
    stage(run, event);
  };
}
