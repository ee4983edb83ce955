// The message lists that a run of actions edits, each kept open until the run ends, so that a
// burst of live changes to one conversation makes one new list rather than one per change.

import type { MessageListEdits } from '../messageList';
import { messagesOf, type ChatState } from '../state';
import { withList } from './tables';

export class ListEdits {
  readonly #open = new Map<string, MessageListEdits>();

  /** The edits of the conversation's list, opened on the list `state` holds. */
  of(state: ChatState, convId: string): MessageListEdits {
    let edits = this.#open.get(convId);
    if (!edits) {
      edits = messagesOf(state, convId).edits();
      this.#open.set(convId, edits);
    }
    return edits;
  }

  /** The state with every edited list put in; the lists are closed. */
  close(state: ChatState): ChatState {
    let next = state;
    for (const [convId, edits] of this.#open) next = withList(next, convId, edits.finish());
    this.#open.clear();
    return next;
  }
}

/** A handler whose list changes go through `lists`, to be closed by whoever runs it. */
export type ListHandler<A> = (state: ChatState, action: A, lists: ListEdits) => ChatState;

/** The handler for one action on its own: its lists are closed at once. */
export function alone<A>(handler: ListHandler<A>): (state: ChatState, action: A) => ChatState {
  return (state, action) => {
    const lists = new ListEdits();
    return lists.close(handler(state, action, lists));
  };
}
