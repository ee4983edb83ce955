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

/**
 * Whether the views already built still hold under `after`, but for read marks: the same chat,
 * reader, lookup and day labels.
 */
function keepsBuiltViews(before: ViewInputs, after: ViewInputs): boolean {
  return (
    before.conversation.id === after.conversation.id &&
    before.conversation.type === after.conversation.type &&
    before.chat === after.chat &&
    before.meId === after.meId &&
    before.getUser === after.getUser &&
    [...before.dividers].every(([id, label]) => after.dividers.get(id) === label)
  );
}

/**
 * Builds the views of a list in seq order, handing on the previous view object of every message
 * whose record and looked-up extras did not change; returns the previous array when nothing
 * did. A list that only grew at its end under the same inputs costs its new messages, and those
 * the peer's moved read mark passed over.
 */
export function createMessageViewBuilder(): (messages: readonly Message[], inputs: ViewInputs) => MessageView[] {
  let cache = new Map<string, CachedView>();
  let lastViews: MessageView[] = [];
  let lastMessages: readonly Message[] = [];
  let lastInputs: ViewInputs | null = null;

  const appended = (messages: readonly Message[], inputs: ViewInputs, lastRead: number): MessageView[] => {
    const views = lastViews.slice();
    let changed = messages.length !== lastMessages.length;
    // Only messages past the lower of both read marks can change their read flag; in seq
    // order they are the last ones.
    const low = Math.min(lastRead, inputs.conversation.peerLastReadSeq);
    if (lastRead !== inputs.conversation.peerLastReadSeq) {
      for (let i = lastMessages.length - 1; i >= 0 && lastMessages[i]!.seq > low; i -= 1) {
        const message = lastMessages[i]!;
        const entry = entryOf(cache.get(message.id), message, inputs, true);
        cache.set(message.id, entry);
        if (entry.view !== views[i]) changed = true;
        views[i] = entry.view;
      }
    }
    for (const message of messages.slice(lastMessages.length)) {
      const entry = entryOf(cache.get(message.id), message, inputs, false);
      cache.set(message.id, entry);
      views.push(entry.view);
    }
    return changed ? views : lastViews;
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
    const last = lastInputs;
    const grown = last !== null && keepsBuiltViews(last, inputs) && startsWithAll(lastMessages, messages);
    lastViews = grown ? appended(messages, inputs, last.conversation.peerLastReadSeq) : rebuilt(messages, inputs);
    lastMessages = messages;
    lastInputs = inputs;
    return lastViews;
  };
}
