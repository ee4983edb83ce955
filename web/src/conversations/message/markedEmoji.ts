// A character whose default look is text (❤ ☀ ✔) asks for its emoji look with U+FE0F after it.
// The host's engine picks a font per character and passes over that mark, so such a sequence
// is drawn in an element that names the colour face first.

const MARKED_EMOJI = /\p{Emoji}\uFE0F\u20E3?(?:\u200D\p{Emoji}\uFE0F?)*/gu;

export interface EmojiPiece {
  kind: 'text' | 'emoji';
  text: string;
}

/** The text cut around each emoji sequence marked with U+FE0F; one text piece when there is none. */
export function markedEmojiPieces(text: string): EmojiPiece[] {
  if (!text.includes('\uFE0F')) return [{ kind: 'text', text }];
  const pieces: EmojiPiece[] = [];
  let at = 0;
  for (const match of text.matchAll(MARKED_EMOJI)) {
    if (match.index > at) pieces.push({ kind: 'text', text: text.slice(at, match.index) });
    pieces.push({ kind: 'emoji', text: match[0] });
    at = match.index + match[0].length;
  }
  if (at < text.length) pieces.push({ kind: 'text', text: text.slice(at) });
  return pieces;
}
