// Text limits counted in characters (code points), so an emoji is one and its two halves are never parted.

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;
const isLowSurrogate = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

function characterCount(text: string): number {
  let count = 0;
  for (let i = 0; i < text.length; i += 1) {
    // The second half of a pair was counted with the first.
    if (!isLowSurrogate(text.charCodeAt(i)) || !isHighSurrogate(text.charCodeAt(i - 1))) count += 1;
  }
  return count;
}

/** The first `count` characters of a text. */
function leadingCharacters(text: string, count: number): string {
  let end = 0;
  for (let kept = 0; kept < count && end < text.length; kept += 1) {
    end += isHighSurrogate(text.charCodeAt(end)) && isLowSurrogate(text.charCodeAt(end + 1)) ? 2 : 1;
  }
  return text.slice(0, end);
}

/**
 * What an edit that turned `previous` into `next` keeps under a limit of `max` characters: the text around the
 * edit stays and the inserted part is cut to the characters that fit, so typing or pasting past the limit keeps
 * whole characters and never drops the end of the text. Without a previous text, the first `max` characters.
 */
export function limitCharacters(next: string, max: number, previous = ''): string {
  if (characterCount(next) <= max) return next;
  let head = 0;
  while (head < previous.length && head < next.length && previous[head] === next[head]) head += 1;
  if (isLowSurrogate(next.charCodeAt(head)) && head > 0) head -= 1;
  let tail = 0;
  const tailRoom = Math.min(previous.length, next.length) - head;
  while (tail < tailRoom && previous[previous.length - 1 - tail] === next[next.length - 1 - tail]) tail += 1;
  if (tail > 0 && isLowSurrogate(next.charCodeAt(next.length - tail)) && isHighSurrogate(next.charCodeAt(next.length - tail - 1))) {
    tail -= 1;
  }
  const before = next.slice(0, head);
  const after = next.slice(next.length - tail);
  const room = max - characterCount(before) - characterCount(after);
  if (room < 0) return leadingCharacters(next, max);
  return before + leadingCharacters(next.slice(head, next.length - tail), room) + after;
}
