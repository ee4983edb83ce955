// One switch of a conversation record (pinned, muted, searchable, muteAll): shown at once; on a
// refusal only that member of the current record goes back, so other changes since survive.

import type { Conversation, ConversationResponse } from '../../api';
import type { StoreRuntime } from './runtime';
import type { Settle } from './settle';

export type ConversationFlag = 'pinned' | 'muted' | 'searchable' | 'muteAll';

export type SetFlag = (
  convId: string,
  flag: ConversationFlag,
  on: boolean,
  request: () => Promise<ConversationResponse>,
) => Promise<void>;

export function createFlagSetter(runtime: StoreRuntime, settle: Settle): SetFlag {
  const { store } = runtime;

  function show(convId: string, flag: ConversationFlag, value: Conversation[ConversationFlag]): void {
    const current = store.getState().conversations.get(convId);
    if (current && current[flag] !== value) {
      store.dispatch({ type: 'CONV_UPSERT', conversation: { ...current, [flag]: value } });
    }
  }

  return async (convId, flag, on, request) => {
    const held = store.getState().conversations.get(convId);
    const old = held?.[flag];
    if (held) show(convId, flag, on);
    await settle(request, {
      apply: ({ conversation }) => store.dispatch({ type: 'CONV_UPSERT', conversation }),
      undo: () => {
        if (held) show(convId, flag, old);
      },
    });
  };
}
