import { describe, expect, it } from 'vitest';
import { markedEmojiPieces } from './markedEmoji';

const text = (value: string) => ({ kind: 'text', text: value });
const emoji = (value: string) => ({ kind: 'emoji', text: value });

describe('emoji sequences marked for their emoji look', () => {
  it.each([
    ['plain text', '明天见', [text('明天见')]],
    ['a bare text-default character stays text', '好的 ✔ ↔', [text('好的 ✔ ↔')]],
    ['an emoji-default character needs no mark', '🎉', [text('🎉')]],
    ['a marked heart among words', '谢谢❤️你', [text('谢谢'), emoji('❤️'), text('你')]],
    ['two in a row', '☀️☀️', [emoji('☀️'), emoji('☀️')]],
    ['a keycap', '第1️⃣名', [text('第'), emoji('1️⃣'), text('名')]],
    ['a joined sequence whole', '❤️‍🔥 好', [emoji('❤️‍🔥'), text(' 好')]],
    ['a stray mark after a letter', 'a\uFE0F', [text('a\uFE0F')]],
  ])('%s', (_name, input, pieces) => {
    expect(markedEmojiPieces(input)).toEqual(pieces);
    expect(markedEmojiPieces(input).map((piece) => piece.text).join('')).toBe(input);
  });
});
