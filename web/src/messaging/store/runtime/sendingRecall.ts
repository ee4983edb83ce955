// Recall, forward and merge-forward: not optimistic. A forwarded message reaches its target
// conversation only through the server's live event, so nothing is added here.

import { apiForwardMessage, apiMergeForwardMessages, apiRecallMessage } from '../../api';
import type { MessageActions } from '../actionTypes';
import { newClientId } from './sendingCopies';
import type { StoreRuntime } from './runtime';

export function createRecallAndForward(
  runtime: StoreRuntime,
): Pick<MessageActions, 'recallMessage' | 'forwardMessage' | 'mergeForwardMessages'> {
  const { store } = runtime;
  const options = runtime.requestOptions;

  /** The request; its result applied while the run is current; a failure goes to the caller. */
  async function settle<T>(request: () => Promise<T>, apply: (reply: T) => void = () => undefined): Promise<void> {
    const isCurrent = runtime.guard();
    try {
      const reply = await request();
      if (isCurrent()) apply(reply);
    } catch (error) {
      if (isCurrent()) runtime.isAuthFailure(error);
      throw error;
    }
  }

  return {
    recallMessage: (convId, messageId) =>
      settle(
        () => apiRecallMessage(convId, messageId, options),
        ({ message }) => store.dispatch({ type: 'MESSAGE_UPDATED', convId, message }),
      ),
    forwardMessage: (targetConvId, sourceConvId, messageId, clientId) =>
      settle(() =>
        apiForwardMessage(
          targetConvId,
          { sourceConversationId: sourceConvId, messageId, clientId: clientId || newClientId() },
          options,
        ),
      ),
    mergeForwardMessages: (targetConvId, sourceConvId, messageIds, clientId) =>
      settle(() =>
        apiMergeForwardMessages(
          targetConvId,
          { sourceConversationId: sourceConvId, messageIds: [...messageIds], clientId: clientId || newClientId() },
          options,
        ),
      ),
  };
}
