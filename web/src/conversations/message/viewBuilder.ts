// The views of the open conversation's timeline, built only for the rows drawn and again only
// where their inputs changed. A change costs what changed in the drawn rows: the common start and
// end of the last drawing and the new one keep their views, and only the messages between them
// are built; the held messages outside the drawing cost nothing, however many they are. Day
// labels are worked out here too, per message from its neighbour in the list, so no change walks
// the whole list for them.

import type { Message } from '../../messaging';
import { dayDividers } from '../../theme/format';
import {
  buildMessageView,
  createLooksKept,
  extrasSignature,
  reusableView,
  sameChatInputs,
  type CachedView,
  type ChatViewInputs,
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

const dayKeyOfDate = (date: Date) => `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;

interface Built {
  /** The drawn messages. */
  messages: readonly Message[];
  entries: CachedView[];
  views: MessageView[];
  inputs: ChatViewInputs;
  /** The day the labels were made on: "今天" and "昨天" move with it. */
  today: string;
}

/** Indexes into a list, `end` exclusive. */
export interface DrawnRows {
  readonly start: number;
  readonly end: number;
}

/** Whether views built under `before` can be kept under `after`, names and read marks aside. */
function keepsChat(before: ChatViewInputs, after: ChatViewInputs): boolean {
  return before.conversation.id === after.conversation.id && sameChatInputs(before, after);
}

/** The length of the common start of both lists, and of their common end after it. */
function commonEnds<T>(before: readonly T[], after: readonly T[]): { start: number; end: number } {
  const most = Math.min(before.length, after.length);
  let start = 0;
  while (start < most && before[start] === after[start]) start += 1;
  let end = 0;
  while (end < most - start && before[before.length - 1 - end] === after[after.length - 1 - end]) end += 1;
  return { start, end };
}

/**
 * Builds the views of the drawn rows of a list in seq order (all of it when none are named),
 * handing on the previous view object of every message whose record and looked-up extras did
 * not change; returns the previous array when nothing did. `clock` gives the day the labels are
 * relative to.
 */
export function createMessageViewBuilder(
  clock: () => Date = () => new Date(),
): (messages: readonly Message[], inputs: ChatViewInputs, drawn?: DrawnRows) => MessageView[] {
  const dayKeys = new WeakMap<Message, string>();
  const dayKeyOf = (message: Message) => {
    let key = dayKeys.get(message);
    if (key === undefined) {
      key = dayKeyOfDate(new Date(message.createdAt));
      dayKeys.set(message, key);
    }
    return key;
  };
  let last: Built | null = null;

  return (list, inputs, drawn = { start: 0, end: list.length }) => {
    const messages = list.slice(drawn.start, drawn.end);
    const now = clock();
    const today = dayKeyOfDate(now);
    // The label of the one message being built: the first of its day gets one.
    const label = { id: '', text: undefined as string | undefined };
    const viewInputs: ViewInputs = { ...inputs, dividers: { get: (id) => (id === label.id ? label.text : undefined) } };
    const entryAt = (i: number, kept: CachedView | undefined, lookupsKept: boolean): CachedView => {
      const at = drawn.start + i;
      const message = list[at]!;
      const first = at === 0 || dayKeyOf(message) !== dayKeyOf(list[at - 1]!);
      label.id = message.id;
      label.text = first ? dayDividers([message], now).get(message.id) : undefined;
      return entryOf(kept, message, viewInputs, lookupsKept);
    };

    const before = last;
    if (before === null || before.today !== today || !keepsChat(before.inputs, inputs)) {
      const held = new Map(before?.entries.map((entry) => [entry.message.id, entry]));
      const entries = messages.map((message, i) => entryAt(i, held.get(message.id), false));
      const views = entries.map((entry) => entry.view);
      const same = before !== null && views.length === before.views.length && views.every((view, i) => view === before.views[i]);
      last = { messages, entries, views: same ? before.views : views, inputs, today };
      return last.views;
    }

    const old = before.messages;
    const { start, end } = commonEnds(old, messages);
    const sameLength = old.length === messages.length;
    let changed = !sameLength;
    const entries = before.entries.slice(0, start).concat(new Array<CachedView>(messages.length - start - end), before.entries.slice(old.length - end));
    const views = before.views.slice(0, start).concat(new Array<MessageView>(messages.length - start - end), before.views.slice(old.length - end));
    const put = (i: number, entry: CachedView) => {
      entries[i] = entry;
      views[i] = entry.view;
      if (sameLength && entry.view !== before.views[i]) changed = true;
    };

    const looksKept = inputs.getUser === before.inputs.getUser ? null : createLooksKept(before.inputs, inputs);
    const lookupsKept = (i: number) => looksKept === null || looksKept(messages[i]!);
    // The messages between the common ends: a held view of the same record is handed on, so a
    // drawing that moved keeps the views of the rows it still draws.
    const between = new Map<string, CachedView>();
    for (let i = start; i < old.length - end; i += 1) between.set(before.entries[i]!.message.id, before.entries[i]!);
    for (let i = start; i < messages.length - end; i += 1) put(i, entryAt(i, between.get(messages[i]!.id), lookupsKept(i)));

    const recheck = (i: number) => put(i, entryAt(i, entries[i], lookupsKept(i)));
    // The first kept message after a change may have a new neighbour before it, so a new label;
    // so may the first drawn row, whose neighbour is not drawn.
    if (end > 0) recheck(messages.length - end);
    if (start > 0) recheck(0);
    if (looksKept !== null) {
      for (let i = 0; i < start; i += 1) if (!looksKept(messages[i]!)) recheck(i);
      for (let i = messages.length - end; i < messages.length; i += 1) if (!looksKept(messages[i]!)) recheck(i);
    }
    // Only messages past the lower of both read marks can change their read flag; in seq order
    // they are the last ones.
    const readBefore = before.inputs.conversation.peerLastReadSeq;
    const readAfter = inputs.conversation.peerLastReadSeq;
    if (readBefore !== readAfter) {
      const low = Math.min(readBefore, readAfter);
      for (let i = messages.length - 1; i >= 0 && messages[i]!.seq > low; i -= 1) recheck(i);
    }

    last = { messages, entries, views: changed ? views : before.views, inputs, today };
    return last.views;
  };
}
