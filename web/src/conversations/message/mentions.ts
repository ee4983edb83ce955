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
  const kept: MentionSpan[] = [];
  for (const name of distinct) {
    const needle = `@${name}`;
    let from = text.indexOf(needle);
    while (from !== -1) {
      const span = { start: from, end: from + needle.length, name };
      if (!kept.some((other) => span.start < other.end && other.start < span.end)) kept.push(span);
      from = text.indexOf(needle, from + 1);
    }
  }
  return kept.sort((a, b) => a.start - b.start);
}

export function mentionedMemberIds(text: string, picks: readonly MentionPick[]): string[] {
  const spans = findMentionSpans(
    text,
    picks.map((pick) => pick.name),
  );
  const taken = new Set<number>();
  const ids: string[] = [];
  for (const span of spans) {
    const index = picks.findIndex((pick, i) => !taken.has(i) && pick.name === span.name);
    if (index === -1) continue;
    taken.add(index);
    const id = picks[index]?.id;
    if (id !== undefined && !ids.includes(id)) ids.push(id);
  }
  return ids;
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
