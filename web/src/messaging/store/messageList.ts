// A conversation's messages in seq order, held as an immutable list of short chunks. A change
// copies only the chunk it touches and the chunk spine, so a live message costs about the same
// in a list of fifty thousand as in one of a thousand, while every version stays a value that
// views can compare by identity.

import type { Message } from '../api';
import { compareMessages } from './rules/ordering';

const CHUNK_MAX = 128;

interface ListIndex {
  byId: Map<string, Message>;
  byClientId: Map<string, Set<Message>>;
}

type Chunk = readonly Message[];

function indexAdd(index: ListIndex, message: Message): void {
  index.byId.set(message.id, message);
  if (!message.clientId) return;
  let same = index.byClientId.get(message.clientId);
  if (!same) index.byClientId.set(message.clientId, (same = new Set()));
  same.add(message);
}

function indexRemove(index: ListIndex, message: Message): void {
  if (index.byId.get(message.id) === message) index.byId.delete(message.id);
  if (!message.clientId) return;
  const same = index.byClientId.get(message.clientId);
  same?.delete(message);
  if (same?.size === 0) index.byClientId.delete(message.clientId);
}

function hasReactions(message: Message): boolean {
  return (message.reactions?.length ?? 0) > 0;
}

/** First position whose message does not go before `message` (strict: does not go before or beside it). */
function bound(chunks: readonly Chunk[], message: Message, strict: boolean): [number, number] {
  const before = (held: Message) => (strict ? compareMessages(held, message) <= 0 : compareMessages(held, message) < 0);
  let lo = 0;
  let hi = chunks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (before(chunks[mid]!.at(-1)!)) lo = mid + 1;
    else hi = mid;
  }
  if (lo === chunks.length) return lo === 0 ? [0, 0] : [lo - 1, chunks[lo - 1]!.length];
  const chunk = chunks[lo]!;
  let a = 0;
  let b = chunk.length;
  while (a < b) {
    const mid = (a + b) >> 1;
    if (before(chunk[mid]!)) a = mid + 1;
    else b = mid;
  }
  return [lo, a];
}

/** One batch of edits on a copy of the spine; chunks are copied when first written. */
class Draft {
  private readonly chunks: Message[][];
  private readonly owned = new Set<Message[]>();
  private changed = false;

  constructor(
    chunks: readonly Chunk[],
    readonly index: ListIndex,
  ) {
    this.chunks = chunks.slice() as Message[][];
  }

  private own(ci: number): Message[] {
    let chunk = this.chunks[ci]!;
    if (!this.owned.has(chunk)) {
      chunk = chunk.slice();
      this.owned.add(chunk);
      this.chunks[ci] = chunk;
    }
    this.changed = true;
    return chunk;
  }

  private locate(message: Message): [number, number] | null {
    let [ci, pi] = bound(this.chunks, message, false);
    for (; ci < this.chunks.length; ci++, pi = 0) {
      const chunk = this.chunks[ci]!;
      for (; pi < chunk.length; pi++) {
        if (chunk[pi] === message) return [ci, pi];
        if (compareMessages(chunk[pi]!, message) !== 0) return null;
      }
    }
    return null;
  }

  insert(message: Message): void {
    indexAdd(this.index, message);
    if (this.chunks.length === 0) {
      const chunk = [message];
      this.owned.add(chunk);
      this.chunks.push(chunk);
      this.changed = true;
      return;
    }
    const [ci, pi] = bound(this.chunks, message, true);
    const chunk = this.own(ci);
    chunk.splice(pi, 0, message);
    if (chunk.length > CHUNK_MAX) {
      const tail = chunk.splice(chunk.length >> 1);
      this.owned.add(tail);
      this.chunks.splice(ci + 1, 0, tail);
    }
  }

  remove(message: Message): void {
    const at = this.locate(message);
    if (!at) return;
    indexRemove(this.index, message);
    const [ci, pi] = at;
    const chunk = this.own(ci);
    chunk.splice(pi, 1);
    if (chunk.length === 0) this.chunks.splice(ci, 1);
  }

  replace(held: Message, next: Message): void {
    if (held === next) return;
    const at = compareMessages(held, next) === 0 ? this.locate(held) : null;
    if (!at) {
      this.remove(held);
      this.insert(next);
      return;
    }
    indexRemove(this.index, held);
    indexAdd(this.index, next);
    this.own(at[0])[at[1]] = next;
  }

  finish(from: MessageList): MessageList {
    return this.changed ? MessageList.fromChunks(this.chunks, this.index) : from.adoptIndex(this.index);
  }
}

/**
 * Merges a page or live messages into the draft: a server copy replaces the pending copy with
 * its client id; a recall is never undone by an older copy; a copy without reactions keeps the
 * held ones.
 */
function mergeInto(draft: Draft, incoming: Iterable<Message>): void {
  for (const message of incoming) {
    if (message.clientId) {
      const same = draft.index.byClientId.get(message.clientId);
      const pendingCopy = same && [...same].sort(compareMessages).find((held) => held.id !== message.id);
      if (pendingCopy) draft.remove(pendingCopy);
    }
    const held = draft.index.byId.get(message.id);
    if (!held) draft.insert(message);
    else if (held.recalled && !message.recalled) continue;
    else if (!message.recalled && !hasReactions(message) && hasReactions(held)) {
      draft.replace(held, { ...message, reactions: held.reactions });
    } else draft.replace(held, message);
  }
}

function updateInto(draft: Draft, id: string, change: (message: Message) => Message): void {
  const held = draft.index.byId.get(id);
  if (held) draft.replace(held, change(held));
}

/**
 * Edits of one list that make one new version however many there are: the spine and each chunk
 * they touch are copied once, so a burst of live messages costs what its messages cost, not one
 * copy of the spine each.
 */
export interface MessageListEdits {
  merge(incoming: Iterable<Message>): void;
  /** The held message with this id replaced by what `change` makes of it; nothing when not held. */
  updateById(id: string, change: (message: Message) => Message): void;
  /** The list with every edit made; the same list when none changed anything. Ends the edits. */
  finish(): MessageList;
}

export class MessageList implements Iterable<Message> {
  static readonly EMPTY: MessageList = new MessageList([], null);

  readonly length: number;
  readonly #chunks: readonly Chunk[];
  // A cache owned by one version at a time: an edit moves it to the list it makes.
  #index: ListIndex | null;
  #array: readonly Message[] | null = null;

  private constructor(chunks: readonly Chunk[], index: ListIndex | null) {
    this.#chunks = chunks;
    this.#index = index;
    this.length = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
  }

  /** @internal used by the edit draft */
  static fromChunks(chunks: readonly Chunk[], index: ListIndex): MessageList {
    return new MessageList(chunks, index);
  }

  /** A list of the given messages, merged as a page into an empty list. */
  static of(messages: Iterable<Message>): MessageList {
    return MessageList.EMPTY.mergeMessages(messages);
  }

  /** @internal */
  adoptIndex(index: ListIndex): MessageList {
    this.#index = index;
    return this;
  }

  #takeIndex(): ListIndex {
    const index = this.#index ?? this.#buildIndex();
    this.#index = null;
    return index;
  }

  #buildIndex(): ListIndex {
    const index: ListIndex = { byId: new Map(), byClientId: new Map() };
    for (const message of this) indexAdd(index, message);
    return index;
  }

  #indexed(): ListIndex {
    return (this.#index ??= this.#buildIndex());
  }

  #edit(apply: (draft: Draft) => void): MessageList {
    const draft = new Draft(this.#chunks, this.#takeIndex());
    apply(draft);
    return draft.finish(this);
  }

  *[Symbol.iterator](): Iterator<Message> {
    for (const chunk of this.#chunks) yield* chunk;
  }

  toArray(): readonly Message[] {
    // concat copies whole chunks; flat() walks them item by item, many times slower.
    return (this.#array ??= ([] as Message[]).concat(...this.#chunks));
  }

  get(id: string): Message | undefined {
    return this.#indexed().byId.get(id);
  }

  at(position: number): Message | undefined {
    let i = position < 0 ? this.length + position : position;
    if (i < 0 || i >= this.length) return undefined;
    for (const chunk of this.#chunks) {
      if (i < chunk.length) return chunk[i];
      i -= chunk.length;
    }
    return undefined;
  }

  /** The last message that passes the test, searched from the end. */
  findLast(test: (message: Message) => boolean): Message | undefined {
    for (let ci = this.#chunks.length - 1; ci >= 0; ci--) {
      const chunk = this.#chunks[ci]!;
      for (let pi = chunk.length - 1; pi >= 0; pi--) if (test(chunk[pi]!)) return chunk[pi];
    }
    return undefined;
  }

  /** The messages carrying this client id, in list order. */
  withClientId(clientId: string): Message[] {
    return [...(this.#indexed().byClientId.get(clientId) ?? [])].sort(compareMessages);
  }

  /** A page or one live message merged (see `MessageListEdits.merge`). */
  mergeMessages(incoming: Iterable<Message>): MessageList {
    return this.#edit((draft) => mergeInto(draft, incoming));
  }

  /** Edits to be made one after another and finished as one new version. */
  edits(): MessageListEdits {
    let draft: Draft | null = new Draft(this.#chunks, this.#takeIndex());
    const open = (): Draft => {
      if (draft === null) throw new Error('the edits of this message list are finished');
      return draft;
    };
    return {
      merge: (incoming) => mergeInto(open(), incoming),
      updateById: (id, change) => updateInto(open(), id, change),
      finish: () => {
        const list = open().finish(this);
        draft = null;
        return list;
      },
    };
  }

  /** Each given held message replaced by what `change` makes of it; unchanged ones stay. */
  update(targets: Iterable<Message>, change: (message: Message) => Message): MessageList {
    const list = [...targets];
    if (list.length === 0) return this;
    return this.#edit((draft) => {
      for (const held of list) draft.replace(held, change(held));
    });
  }

  updateById(id: string, change: (message: Message) => Message): MessageList {
    const held = this.get(id);
    return held ? this.update([held], change) : this;
  }

  updateByClientId(clientId: string, change: (message: Message) => Message): MessageList {
    return this.update(this.withClientId(clientId), change);
  }

  remove(targets: Iterable<Message>): MessageList {
    const list = [...targets];
    if (list.length === 0) return this;
    return this.#edit((draft) => {
      for (const held of list) draft.remove(held);
    });
  }

  /** Only the messages that pass the test; the same list when all do. */
  filter(test: (message: Message) => boolean): MessageList {
    const dropped = this.toArray().filter((message) => !test(message));
    return this.remove(dropped);
  }
}

export function isPendingOrFailed(message: Message): boolean {
  return message.pending === true || message.failed === true;
}

export function isConfirmed(message: Message): boolean {
  return !isPendingOrFailed(message);
}
