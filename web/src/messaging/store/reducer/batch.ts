// Many actions applied in order as one change. Each action sees the state the earlier ones
// left, but the message lists they edit stay open across the run, so a burst of live messages
// costs time in proportion to its own size: one new list per conversation, not one per message.

import type { ChatAction, ChatActionType } from '../actions';
import type { ChatState } from '../state';
import { chatReducer } from './index';
import { ListEdits, type ListHandler } from './listEdits';
import { liveListHandlers } from './messageLists';

/** Actions that neither read nor change a message list: open list edits stay open across them. */
const LEAVES_LISTS: ReadonlySet<ChatActionType> = new Set<ChatActionType>([
  'CONNECTION',
  'USERS_UPSERT',
  'PRESENCE',
  'TYPING_SET',
  'TYPING_CLEAR',
  'READ_LOCAL',
  'PEER_READ',
  'REQUEST_IN',
  'REQUEST_REMOVE',
  'FRIEND_ADDED',
  'FRIEND_REMOVED',
  'CONV_UPSERT',
  'JOIN_REQUEST_IN',
  'MOMENTS_BADGE_INC',
]);

function listHandlerOf(action: ChatAction): ListHandler<ChatAction> | undefined {
  return (liveListHandlers as Partial<Record<ChatActionType, ListHandler<ChatAction>>>)[action.type];
}

/** The state as the earlier actions of a batch left it; the message lists are finished last. */
export type BatchView = Omit<ChatState, 'messages'>;

export class ChatBatch {
  #state: ChatState;
  readonly #lists = new ListEdits();

  constructor(state: ChatState) {
    this.#state = state;
  }

  /** Everything but the message lists, which may still be open. */
  get view(): BatchView {
    return this.#state;
  }

  apply(action: ChatAction): void {
    const editLists = listHandlerOf(action);
    if (editLists) {
      this.#state = editLists(this.#state, action, this.#lists);
      return;
    }
    if (!LEAVES_LISTS.has(action.type)) this.#state = this.#lists.close(this.#state);
    this.#state = chatReducer(this.#state, action);
  }

  /**
   * The state after every action so far, its lists closed; the very same state when none changed
   * anything. More actions may follow, on lists opened afresh.
   */
  finish(): ChatState {
    this.#state = this.#lists.close(this.#state);
    return this.#state;
  }
}

export function reduceBatch(state: ChatState, actions: Iterable<ChatAction>): ChatState {
  const batch = new ChatBatch(state);
  for (const action of actions) batch.apply(action);
  return batch.finish();
}
