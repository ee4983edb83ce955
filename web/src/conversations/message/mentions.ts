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

export function findMentionSpans(text: string, names: readonly string[]): MentionSpan[] {
  const distinct = [...new Set(names.filter((name) => name !== ''))];
  // Longest first, so "@张三丰" is taken before the "@张三" inside it (the sort is stable).
  distinct.sort((a, b) => b.length - a.length);
  // A hit is checked against the units that kept spans cover, not against every kept span, and the
  // kept spans are read back in the order of their starts, so a text of many mentions costs about its
  // length times the names.
  const covered = new Uint8Array(text.length);
  const keptAt = new Int32Array(text.length);
  const kept: MentionSpan[] = [];
  for (const name of distinct) {
    const needle = `@${name}`;
    for (let from = text.indexOf(needle); from !== -1; from = text.indexOf(needle, from + 1)) {
      const end = from + needle.length;
      if (isCovered(covered, from, end)) continue;
      covered.fill(1, from, end);
      kept.push({ start: from, end, name });
      keptAt[from] = kept.length;
    }
  }
  const ordered: MentionSpan[] = [];
  for (let at = 0; at < text.length; at += 1) {
    const span = kept[keptAt[at]! - 1];
    if (span) ordered.push(span);
  }
  return ordered;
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

/** The text cut into plain pieces and highlighted mentions of the given names. */
export function mentionSegments(text: string, names: readonly string[]): TextSegment[] {
  if (names.length === 0) return [{ kind: 'text', text }];
  const segments: TextSegment[] = [];
  let cursor = 0;
  for (const span of findMentionSpans(text, names)) {
    if (span.start > cursor) segments.push({ kind: 'text', text: text.slice(cursor, span.start) });
    segments.push({ kind: 'mention', text: text.slice(span.start, span.end) });
    cursor = span.end;
  }
  if (cursor < text.length || segments.length === 0) segments.push({ kind: 'text', text: text.slice(cursor) });
  return segments;
}
