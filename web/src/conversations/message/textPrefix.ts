// Lines that show the start of a text (previews, quotes, banners) draw a prefix of it: a line
// of the page's width never shows more, and the engine lays out a whole text to cut it.

/** The first `max` characters of a text, the whole text when it is no longer; never half a surrogate pair. */
export function textPrefix(text: string, max: number): string {
  if (text.length <= max) return text;
  const code = text.charCodeAt(max - 1);
  return text.slice(0, code >= 0xd800 && code <= 0xdbff ? max - 1 : max);
}
