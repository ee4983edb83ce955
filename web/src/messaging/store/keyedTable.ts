// An immutable table keyed by text (a hash array mapped trie). Putting or removing one entry
// copies only the few nodes on its key's path, so a change costs the same in a table of two
// thousand as in one of ten, and every version stays a value that views compare by identity.

const BITS = 5;
const MASK = (1 << BITS) - 1;
/** Past this shift the 32-bit hash has no bits left: equal hashes share a bucket. */
const LAST_SHIFT = 30;

interface Leaf<T> {
  kind: 'leaf';
  hash: number;
  key: string;
  value: T;
}

/** Keys whose whole hashes are equal. */
interface Bucket<T> {
  kind: 'bucket';
  hash: number;
  leaves: readonly Leaf<T>[];
}

interface Branch<T> {
  kind: 'branch';
  bitmap: number;
  slots: readonly Slot<T>[];
}

type Slot<T> = Leaf<T> | Bucket<T> | Branch<T>;

export function hashOf(key: string): number {
  // FNV-1a, then a final mix so that ids differing in their last characters spread over the top slots.
  let hash = 0x811c9dc5;
  for (let i = 0; i < key.length; i++) hash = Math.imul(hash ^ key.charCodeAt(i), 0x01000193);
  hash ^= hash >>> 16;
  hash = Math.imul(hash, 0x85ebca6b);
  return (hash ^ (hash >>> 13)) >>> 0;
}

function popcount(bits: number): number {
  let n = bits - ((bits >>> 1) & 0x55555555);
  n = (n & 0x33333333) + ((n >>> 2) & 0x33333333);
  return (((n + (n >>> 4)) & 0x0f0f0f0f) * 0x01010101) >>> 24;
}

function position(hash: number, shift: number): number {
  return (hash >>> shift) & MASK;
}

function fragment(hash: number, shift: number): number {
  return 1 << position(hash, shift);
}

function replaced<S>(slots: readonly S[], index: number, slot: S): S[] {
  const next = slots.slice();
  next[index] = slot;
  return next;
}

/** A branch holding two leaves with different hashes, split down to where they part. */
function split<T>(a: Leaf<T> | Bucket<T>, b: Leaf<T>, shift: number): Slot<T> {
  if (shift > LAST_SHIFT || a.hash === b.hash) {
    const leaves = a.kind === 'leaf' ? [a, b] : [...a.leaves, b];
    return { kind: 'bucket', hash: b.hash, leaves };
  }
  const bitA = fragment(a.hash, shift);
  const bitB = fragment(b.hash, shift);
  if (bitA === bitB) return { kind: 'branch', bitmap: bitA, slots: [split(a, b, shift + BITS)] };
  const slots = position(a.hash, shift) < position(b.hash, shift) ? [a, b] : [b, a];
  return { kind: 'branch', bitmap: bitA | bitB, slots };
}

interface Change {
  added: boolean;
  removed: boolean;
}

function put<T>(slot: Slot<T>, leaf: Leaf<T>, shift: number, change: Change): Slot<T> {
  if (slot.kind === 'leaf') {
    if (slot.key === leaf.key) return slot.value === leaf.value ? slot : leaf;
    change.added = true;
    return split(slot, leaf, shift);
  }
  if (slot.kind === 'bucket') {
    if (slot.hash !== leaf.hash) {
      change.added = true;
      return split(slot, leaf, shift);
    }
    const at = slot.leaves.findIndex((held) => held.key === leaf.key);
    if (at < 0) {
      change.added = true;
      return { ...slot, leaves: [...slot.leaves, leaf] };
    }
    return slot.leaves[at]!.value === leaf.value ? slot : { ...slot, leaves: replaced(slot.leaves, at, leaf) };
  }
  const bit = fragment(leaf.hash, shift);
  const index = popcount(slot.bitmap & (bit - 1));
  if ((slot.bitmap & bit) === 0) {
    change.added = true;
    const slots = [...slot.slots.slice(0, index), leaf, ...slot.slots.slice(index)];
    return { kind: 'branch', bitmap: slot.bitmap | bit, slots };
  }
  const child = slot.slots[index]!;
  const next = put(child, leaf, shift + BITS, change);
  return next === child ? slot : { kind: 'branch', bitmap: slot.bitmap, slots: replaced(slot.slots, index, next) };
}

/** The slot without the key; null when nothing is left. A branch left with one leaf hands it up. */
function take<T>(slot: Slot<T>, hash: number, key: string, shift: number, change: Change): Slot<T> | null {
  if (slot.kind === 'leaf') {
    if (slot.key !== key) return slot;
    change.removed = true;
    return null;
  }
  if (slot.kind === 'bucket') {
    if (slot.hash !== hash) return slot;
    const leaves = slot.leaves.filter((held) => held.key !== key);
    if (leaves.length === slot.leaves.length) return slot;
    change.removed = true;
    return leaves.length === 1 ? leaves[0]! : { ...slot, leaves };
  }
  const bit = fragment(hash, shift);
  if ((slot.bitmap & bit) === 0) return slot;
  const index = popcount(slot.bitmap & (bit - 1));
  const child = slot.slots[index]!;
  const next = take(child, hash, key, shift + BITS, change);
  if (next === child) return slot;
  if (next === null) {
    if (slot.slots.length === 1) return null;
    const slots = [...slot.slots.slice(0, index), ...slot.slots.slice(index + 1)];
    if (slots.length === 1 && slots[0]!.kind !== 'branch') return slots[0]!;
    return { kind: 'branch', bitmap: slot.bitmap & ~bit, slots };
  }
  if (slot.slots.length === 1 && next.kind !== 'branch') return next;
  return { kind: 'branch', bitmap: slot.bitmap, slots: replaced(slot.slots, index, next) };
}

/**
 * The slot holding these leaves (at least one, distinct keys, in the order they were put), built
 * at once: the same trie as putting them one by one, without copying a path per key.
 */
function built<T>(leaves: readonly Leaf<T>[], shift: number): Slot<T> {
  if (leaves.length === 1) return leaves[0]!;
  // Keys whose whole hashes are equal share a bucket; past the last shift only such keys are left.
  const hash = leaves[0]!.hash;
  let shared = true;
  for (let i = 1; shared && i < leaves.length; i++) shared = leaves[i]!.hash === hash;
  if (shared) return { kind: 'bucket', hash, leaves };
  // Every position held from the start: an array filled out of order would turn sparse and slow.
  const groups = new Array<Leaf<T>[] | undefined>(1 << BITS).fill(undefined);
  for (const leaf of leaves) (groups[position(leaf.hash, shift)] ??= []).push(leaf);
  let bitmap = 0;
  const slots: Slot<T>[] = [];
  for (let at = 0; at < groups.length; at++) {
    const group = groups[at];
    if (group === undefined) continue;
    bitmap |= 1 << at;
    slots.push(built(group, shift + BITS));
  }
  return { kind: 'branch', bitmap, slots };
}

/** Every leaf, in the trie's order, gathered without nested generators (a walk of thousands). */
function leavesOf<T>(root: Slot<T> | null): Leaf<T>[] {
  const leaves: Leaf<T>[] = [];
  const gather = (slot: Slot<T>) => {
    if (slot.kind === 'leaf') leaves.push(slot);
    else if (slot.kind === 'bucket') leaves.push(...slot.leaves);
    else for (const child of slot.slots) gather(child);
  };
  if (root !== null) gather(root);
  return leaves;
}

export class KeyedTable<T> {
  private static readonly NONE = new KeyedTable<never>(null, 0);

  static empty<T>(): KeyedTable<T> {
    return KeyedTable.NONE;
  }

  /**
   * A later entry with the same key replaces the earlier one. The trie is built only when the
   * table is first changed or walked: a first load of thousands is looked up at once, and its
   * first view needs no more than that.
   */
  static from<T>(entries: Iterable<readonly [string, T]>): KeyedTable<T> {
    const flat = new Map<string, T>();
    for (const [key, value] of entries) flat.set(key, value);
    return flat.size === 0 ? KeyedTable.empty() : new KeyedTable<T>(null, flat.size, flat);
  }

  private constructor(
    private root: Slot<T> | null,
    readonly size: number,
    /** The entries of a table built at once, until its trie is built from them. */
    private flat: ReadonlyMap<string, T> | null = null,
  ) {}

  private trie(): Slot<T> | null {
    const flat = this.flat;
    if (flat === null) return this.root;
    const leaves: Leaf<T>[] = [];
    for (const [key, value] of flat) leaves.push({ kind: 'leaf', hash: hashOf(key), key, value });
    this.root = built(leaves, 0);
    this.flat = null;
    return this.root;
  }

  get(key: string): T | undefined {
    if (this.flat !== null) return this.flat.get(key);
    if (this.root === null) return undefined;
    let slot: Slot<T> | null = this.root;
    const hash = hashOf(key);
    for (let shift = 0; slot !== null; shift += BITS) {
      if (slot.kind === 'leaf') return slot.key === key ? slot.value : undefined;
      if (slot.kind === 'bucket') return slot.leaves.find((leaf) => leaf.key === key)?.value;
      const bit = fragment(hash, shift);
      if ((slot.bitmap & bit) === 0) return undefined;
      slot = slot.slots[popcount(slot.bitmap & (bit - 1))]!;
    }
    return undefined;
  }

  has(key: string): boolean {
    return this.get(key) !== undefined;
  }

  /** The same table when the key already holds this very value. */
  set(key: string, value: T): KeyedTable<T> {
    if (this.flat !== null && this.flat.get(key) === value && this.flat.has(key)) return this;
    const leaf: Leaf<T> = { kind: 'leaf', hash: hashOf(key), key, value };
    const held = this.trie();
    if (held === null) return new KeyedTable(leaf, 1);
    const change: Change = { added: false, removed: false };
    const root = put(held, leaf, 0, change);
    return root === held ? this : new KeyedTable(root, this.size + (change.added ? 1 : 0));
  }

  /** The same table when the key is absent. */
  remove(key: string): KeyedTable<T> {
    if (this.flat !== null && !this.flat.has(key)) return this;
    const held = this.trie();
    if (held === null) return this;
    const change: Change = { added: false, removed: false };
    const root = take(held, hashOf(key), key, 0, change);
    if (!change.removed) return this;
    return root === null ? KeyedTable.empty() : new KeyedTable(root, this.size - 1);
  }

  /** The entry of `key` replaced by `change`; the same table when absent or unchanged. */
  update(key: string, change: (value: T) => T): KeyedTable<T> {
    const held = this.get(key);
    return held === undefined ? this : this.set(key, change(held));
  }

  entries(): IterableIterator<[string, T]> {
    return leavesOf(this.trie())
      .map((leaf): [string, T] => [leaf.key, leaf.value])
      .values();
  }

  keys(): IterableIterator<string> {
    return leavesOf(this.trie())
      .map((leaf) => leaf.key)
      .values();
  }

  values(): IterableIterator<T> {
    return leavesOf(this.trie())
      .map((leaf) => leaf.value)
      .values();
  }

  [Symbol.iterator](): IterableIterator<[string, T]> {
    return this.entries();
  }
}
