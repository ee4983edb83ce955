// The chat store's reducer: a pure function from the state and one action to the next state.
// An action that changes nothing answers the very same state object.

import type { ChatAction } from '../actions';
import type { ChatState } from '../state';
import { conversationHandlers } from './conversations';
import { friendHandlers } from './friends';
import { groupHandlers } from './groups';
import { loadingHandlers } from './loading';
import { messageListHandlers } from './messageLists';
import { readingHandlers } from './reading';
import { sendingHandlers } from './sending';
import type { Handlers } from './tables';

const handlers: Handlers<ChatAction['type']> = {
  ...loadingHandlers,
  ...messageListHandlers,
  ...sendingHandlers,
  ...readingHandlers,
  ...friendHandlers,
  ...groupHandlers,
  ...conversationHandlers,
};

export function chatReducer(state: ChatState, action: ChatAction): ChatState {
  const handler = handlers[action.type] as ((state: ChatState, action: ChatAction) => ChatState) | undefined;
  // An unknown type (from a newer caller) changes nothing.
  return handler ? handler(state, action) : state;
}
