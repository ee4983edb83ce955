// Mentions inside a text: which parts are "@name", and which picked members they stand for.

export interface MentionSpan {
  start: number;
  /** Exclusive. */
  end: number;
  name: string;
}

export interface MentionPick {
  id: string;
  name: string;
}

export type TextSegment = { kind: 'text'; text: string } | { kind: 'mention'; text: string };

/**
 * Mentions are highlighted within this many first characters of a text: past them a text is
 * read, not scanned for names, so a message of any length, or of tens of thousands of mentions,
 * draws a bounded number of highlights.
 */
export const MENTION_SCAN_CHARS = 10_000;

interface NameNode {
  next: Map<number, NameNode>;
  /** The place of the name ending here in the longest-first order. */
  rank?: number;
}

/** The names as a tree of their characters, each end marked with the name's rank. */
function nameTree(ranked: readonly string[]): NameNode {
  const root: NameNode = { next: new Map() };
  ranked.forEach((name, rank) => {
    let node = root;
    for (let at = 0; at < name.length; at += 1) {
      const code = name.charCodeAt(at);
      let child = node.next.get(code);
      if (!child) {
        child = { next: new Map() };
        node.next.set(code, child);
      }
      node = child;
    }
    node.rank = rank;
  });
  return root;
}

/**
 * Longer names win over shorter ones, and of one name the earlier hit wins. The text is walked
 * once: at each "@" the tree of names gives every name that follows it, so the cost is the text
 * times the longest name, however many names and mentions there are.
 */
export function findMentionSpans(text: string, names: readonly string[]): MentionSpan[] {
  const ranked = [...new Set(names.filter((name) => name !== ''))];
  if (ranked.length === 0 || !text.includes('@')) return [];
  // Longest first, so "@张三丰" is taken before the "@张三" inside it (the sort is stable).
  ranked.sort((a, b) => b.length - a.length);
  const tree = nameTree(ranked);

  // The hits of each name, in text order.
  const hitsOf: number[][] = ranked.map(() => []);
  for (let from = text.indexOf('@'); from !== -1; from = text.indexOf('@', from + 1)) {
    let node: NameNode | undefined = tree;
    for (let at = from + 1; at < text.length && node; at += 1) {
      node = node.next.get(text.charCodeAt(at));
      if (node?.rank !== undefined) hitsOf[node.rank]!.push(from);
    }
  }

  const covered = new Uint8Array(text.length);
  const kept: MentionSpan[] = [];
  ranked.forEach((name, rank) => {
    const length = name.length + 1;
    for (const start of hitsOf[rank]!) {
      if (isCovered(covered, start, start + length)) continue;
      covered.fill(1, start, start + length);
      kept.push({ start, end: start + length, name });
    }
  });
  return kept.sort((a, b) => a.start - b.start);
}

function isCovered(covered: Uint8Array, start: number, end: number): boolean {
  for (let at = start; at < end; at += 1) if (covered[at] === 1) return true;
  return false;
}

export function mentionedMemberIds(text: string, picks: readonly MentionPick[]): string[] {
  // The picks of each name in their order; each span takes the next one not yet taken.
  const waiting = new Map<string, string[]>();
  for (const pick of picks) {
    const ids = waiting.get(pick.name);
    if (ids) ids.push(pick.id);
    else waiting.set(pick.name, [pick.id]);
  }
  const next = new Map<string, number>();
  const ids = new Set<string>();
  for (const span of findMentionSpans(text, [...waiting.keys()])) {
    const taken = next.get(span.name) ?? 0;
    const id = waiting.get(span.name)?.[taken];
    if (id === undefined) continue;
    next.set(span.name, taken + 1);
    ids.add(id);
  }
  return [...ids];
}

/** The mentions of the given names that a text draws highlighted: those within its first characters. */
export function drawnMentionSpans(text: string, names: readonly string[]): MentionSpan[] {
  if (names.length === 0) return [];
  return findMentionSpans(text.length > MENTION_SCAN_CHARS ? text.slice(0, MENTION_SCAN_CHARS) : text, names);
}

/**
 * The text from `start` to `end` in plain pieces and the spans within it, looked for from
 * `spans[first]` on (spans in text order and apart), with the index of the first span after it.
 */
export function segmentsIn(
  text: string,
  spans: readonly MentionSpan[],
  first: number,
  start: number,
  end: number,
): { segments: TextSegment[]; next: number } {
  const segments: TextSegment[] = [];
  let cursor = start;
  let next = first;
  for (; next < spans.length && spans[next]!.start < end; next += 1) {
    const span = spans[next]!;
    if (span.start > cursor) segments.push({ kind: 'text', text: text.slice(cursor, span.start) });
    segments.push({ kind: 'mention', text: text.slice(span.start, span.end) });
    cursor = span.end;
  }
  if (cursor < end || segments.length === 0) segments.push({ kind: 'text', text: text.slice(cursor, end) });
  return { segments, next };
}
