// Reactions and pins: shown at once, then undone exactly when the server refuses. An undo
// only puts back what this action changed: a newer list from the server stays.

import {
  apiAddReaction,
  apiPinMessage,
  apiRemoveReaction,
  apiUnpinMessage,
  type Message,
  type MessageReaction,
} from '../../api';
import type { MessageActions } from '../actionTypes';
import { toggleReactionLocal } from '../rules/reactions';
import { messagesOf } from '../state';
import { asError, type SendContext } from './sendingContext';

const NO_REACTIONS: readonly MessageReaction[] = [];

function reactsTo(message: Message | undefined): message is Message {
  if (!message || message.pending || message.failed || message.recalled) return false;
  return message.type !== 'system' && message.type !== 'call';
}

export function createReactionsAndPins(
  ctx: SendContext,
): Pick<MessageActions, 'toggleReaction' | 'pinMessage' | 'unpinMessage'> {
  const { runtime } = ctx;
  const { store } = runtime;
  const options = runtime.requestOptions;

  function heldReactions(convId: string, messageId: string): readonly MessageReaction[] | undefined {
    return messagesOf(store.getState(), convId).get(messageId)?.reactions ?? undefined;
  }

  /**
   * Puts the pin state of `before` back and, when nothing else changed the pinned list since
   * `afterChange`, the list as it was (`keptPins`), so even its order comes back.
   */
  function restorePin(
    convId: string,
    before: Message,
    keptPins: readonly Message[] | undefined,
    afterChange: readonly Message[] | undefined,
  ): void {
    const untouched = store.getState().pins[convId] === afterChange;
    if (before.pinned) store.dispatch({ type: 'MESSAGE_PINNED', convId, message: before });
    else store.dispatch({ type: 'MESSAGE_UNPINNED', convId, messageId: before.id });
    if (untouched && keptPins) store.dispatch({ type: 'PINS_LOADED', convId, messages: [...keptPins] });
  }

  return {
    toggleReaction(convId, messageId, emoji, remove) {
      const state = store.getState();
      const meId = state.meId;
      const message = messagesOf(state, convId).get(messageId);
      const isCurrent = runtime.guard();
      if (meId === null || !reactsTo(message) || !isCurrent()) return;
      const kept = message.reactions ?? NO_REACTIONS;
      const shown = toggleReactionLocal(kept, emoji, meId, remove);
      store.dispatch({ type: 'MESSAGE_REACTION', convId, messageId, reactions: shown });
      // The reply is not read: the server's reaction event brings the list that counts.
      const request = remove
        ? apiRemoveReaction(convId, messageId, emoji, options)
        : apiAddReaction(convId, messageId, emoji, options);
      request.catch((error: unknown) => {
        if (!isCurrent()) return;
        const now = heldReactions(convId, messageId);
        const untouched = shown.length === 0 ? now === undefined : now === shown;
        if (untouched) store.dispatch({ type: 'MESSAGE_REACTION', convId, messageId, reactions: [...kept] });
        if (!runtime.isAuthFailure(error)) ctx.emitSendError(convId, asError(error));
      });
    },

    async pinMessage(convId, messageId) {
      const state = store.getState();
      const meId = state.meId;
      const message = messagesOf(state, convId).get(messageId);
      const isCurrent = runtime.guard();
      if (meId === null || !message || message.pending || message.failed || !isCurrent()) return;
      const keptPins = state.pins[convId];
      const pinned = { by: meId, at: new Date(runtime.deps.now()).toISOString() };
      store.dispatch({ type: 'MESSAGE_PINNED', convId, message: { ...message, pinned } });
      const afterChange = store.getState().pins[convId];
      try {
        const reply = await apiPinMessage(convId, messageId, options);
        if (isCurrent()) store.dispatch({ type: 'MESSAGE_PINNED', convId, message: reply.message });
      } catch (error) {
        if (isCurrent()) {
          restorePin(convId, message, keptPins, afterChange);
          runtime.isAuthFailure(error);
        }
        throw error;
      }
    },

    async unpinMessage(convId, messageId) {
      const state = store.getState();
      const found = messagesOf(state, convId).get(messageId) ?? state.pins[convId]?.find((pin) => pin.id === messageId);
      const isCurrent = runtime.guard();
      if (!isCurrent()) return;
      const keptPins = state.pins[convId];
      store.dispatch({ type: 'MESSAGE_UNPINNED', convId, messageId });
      const afterChange = store.getState().pins[convId];
      try {
        await apiUnpinMessage(convId, messageId, options);
      } catch (error) {
        if (isCurrent()) {
          if (found?.pinned) restorePin(convId, found, keptPins, afterChange);
          runtime.isAuthFailure(error);
        }
        throw error;
      }
    },
  };
}
