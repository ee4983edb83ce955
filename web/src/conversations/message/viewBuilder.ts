// The views of the open conversation's timeline, built again only where their inputs changed.

import type { Message } from '../../messaging';
import { startsWithAll } from './grownList';
import {
  buildMessageView,
  createLooksKept,
  extrasSignature,
  reusableView,
  type CachedView,
  type MessageView,
  type ViewInputs,
} from './messageView';

/** The held entry while it still holds, else the newly built one (the held one when it came out alike). */
function entryOf(kept: CachedView | undefined, message: Message, inputs: ViewInputs, lookupsKept: boolean): CachedView {
  const reused = reusableView(kept, message, inputs, lookupsKept);
  if (reused !== null) return reused;
  const fresh = buildMessageView(message, inputs);
  const signature = extrasSignature(fresh);
  return kept && kept.message === message && kept.signature === signature ? kept : { message, signature, view: fresh };
}

/** Whether the views already built still hold under `after`: the same chat, reader, lookup and day labels. */
function keepsBuiltViews(before: ViewInputs, after: ViewInputs): boolean {
  return (
    before.conversation === after.conversation &&
    before.chat === after.chat &&
    before.meId === after.meId &&
    before.getUser === after.getUser &&
    [...before.dividers].every(([id, label]) => after.dividers.get(id) === label)
  );
}

/**
 * Builds the views of a list, handing on the previous view object of every message whose
 * record and looked-up extras did not change; returns the previous array when nothing did. A
 * list that only grew at its end under the same inputs costs only its new messages.
 */
export function createMessageViewBuilder(): (messages: readonly Message[], inputs: ViewInputs) => MessageView[] {
  let cache = new Map<string, CachedView>();
  let lastViews: MessageView[] = [];
  let lastMessages: readonly Message[] = [];
  let lastInputs: ViewInputs | null = null;

  const appended = (messages: readonly Message[], inputs: ViewInputs): MessageView[] => {
    if (messages.length === lastMessages.length) return lastViews;
    const views = lastViews.slice();
    for (const message of messages.slice(lastMessages.length)) {
      const entry = entryOf(cache.get(message.id), message, inputs, false);
      cache.set(message.id, entry);
      views.push(entry.view);
    }
    return views;
  };

  const rebuilt = (messages: readonly Message[], inputs: ViewInputs): MessageView[] => {
    const looksKept = lastInputs === null ? () => false : createLooksKept(lastInputs, inputs);
    const next = new Map<string, CachedView>();
    const views: MessageView[] = [];
    let changed = false;
    for (const message of messages) {
      const kept = cache.get(message.id);
      const entry = entryOf(kept, message, inputs, kept !== undefined && looksKept(message));
      if (lastViews[views.length] !== entry.view) changed = true;
      next.set(message.id, entry);
      views.push(entry.view);
    }
    cache = next;
    return !changed && views.length === lastViews.length ? lastViews : views;
  };

  return (messages, inputs) => {
    const grown = lastInputs !== null && keepsBuiltViews(lastInputs, inputs) && startsWithAll(lastMessages, messages);
    lastViews = grown ? appended(messages, inputs) : rebuilt(messages, inputs);
    lastMessages = messages;
    lastInputs = inputs;
    return lastViews;
  };
}
