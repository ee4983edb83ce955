// The store's message actions: sending every kind, retrying, reacting, pinning, recalling and
// forwarding. `dispose` lets go of every kept file and preview when the store goes away.

import type { MessageActions, SendErrorListener } from '../actionTypes';
import { createSendContext } from './sendingContext';
import { createKeptFiles } from './sendingKeptFiles';
import { createReactionsAndPins } from './sendingReactions';
import { createRecallAndForward } from './sendingRecall';
import { createRetry } from './sendingRetry';
import { createSenders } from './sendingSenders';
import type { StoreRuntime } from './runtime';

export type SendingActions = Omit<MessageActions, 'onSendError' | 'loadPins'>;

export interface Sending {
  actions: SendingActions;
  dispose(): void;
}

export function createSending(runtime: StoreRuntime, sendErrorListeners: ReadonlySet<SendErrorListener>): Sending {
  const kept = createKeptFiles(runtime.store);
  const ctx = createSendContext(runtime, kept, sendErrorListeners);
  return {
    actions: {
      ...createSenders(ctx),
      ...createRetry(ctx),
      ...createReactionsAndPins(ctx),
      ...createRecallAndForward(runtime),
    },
    dispose: () => kept.releaseAll(),
  };
}
