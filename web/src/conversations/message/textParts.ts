// A long text is drawn in parts, each its own block. The engine lays a block's text out in time
// that grows with the square of its length, and skips a block that is out of view, so a text of
// any length costs what its parts in view cost, and each of those is short.

import { segmentsIn, type MentionSpan, type TextSegment } from './mentions';

/**
 * The longest part. A part of this length lays out in a few milliseconds, and one or two of them
 * fill the timeline.
 */
export const TEXT_PART_CHARS = 8192;

/** How far before the longest cut a part looks for a line end, a space or a letter boundary. */
export const CUT_LOOKBACK = 1024;

/** Code points that belong to the letter before them: marks, joiners, skin tones. */
const JOINS_PREVIOUS = /[\p{M}\u200d\p{Emoji_Modifier}]/uy;

const NEWLINE = 0x0a;
const ZWJ = 0x200d;

function isSpace(code: number): boolean {
  return code === 0x20 || code === 0x09 || code === 0x3000;
}

/** Whether a part may end before `at`: not inside a surrogate pair or a letter with its marks. */
function isLetterBoundary(text: string, at: number): boolean {
  const code = text.charCodeAt(at);
  if (code >= 0xdc00 && code <= 0xdfff) return false;
  if (text.charCodeAt(at - 1) === ZWJ) return false;
  JOINS_PREVIOUS.lastIndex = at;
  return !JOINS_PREVIOUS.test(text);
}

/** Where a part that may go up to `limit` ends: after a line end, else a space, else a letter. */
function cutNear(text: string, limit: number): number {
  const floor = limit - CUT_LOOKBACK;
  let afterSpace = -1;
  for (let at = limit; at > floor; at -= 1) {
    const code = text.charCodeAt(at - 1);
    if (code === NEWLINE) return at;
    if (afterSpace === -1 && isSpace(code)) afterSpace = at;
  }
  if (afterSpace !== -1) return afterSpace;
  for (let at = limit; at > floor; at -= 1) if (isLetterBoundary(text, at)) return at;
  return limit;
}

/** The places where a text is cut into parts, none inside a mention; none for a short text. */
export function partCuts(text: string, spans: readonly MentionSpan[]): number[] {
  const cuts: number[] = [];
  let start = 0;
  let next = 0;
  while (text.length - start > TEXT_PART_CHARS) {
    let cut = cutNear(text, start + TEXT_PART_CHARS);
    while (next < spans.length && spans[next]!.end <= cut) next += 1;
    const span = spans[next];
    if (span && span.start < cut) cut = span.start > start ? span.start : span.end;
    cuts.push(cut);
    start = cut;
  }
  return cuts;
}

export interface TextPart {
  /** The part's length in UTF-16 units. */
  length: number;
  segments: TextSegment[];
}

/** The text in parts, each cut into plain pieces and the mentions in it (spans in text order, apart). */
export function textParts(text: string, spans: readonly MentionSpan[]): TextPart[] {
  const bounds = [0, ...partCuts(text, spans), text.length];
  const parts: TextPart[] = [];
  let next = 0;
  for (let index = 1; index < bounds.length; index += 1) {
    const [start, end] = [bounds[index - 1]!, bounds[index]!];
    const part = segmentsIn(text, spans, next, start, end);
    parts.push({ length: end - start, segments: part.segments });
    next = part.next;
  }
  return parts;
}
