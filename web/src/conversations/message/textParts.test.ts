import { describe, expect, it } from 'vitest';
import { drawnMentionSpans, MENTION_SCAN_CHARS, segmentsIn, type TextSegment } from './mentions';
import { CUT_LOOKBACK, partCuts, TEXT_PART_CHARS, textParts } from './textParts';
import { textPrefix } from './textPrefix';

const repeated = (unit: string, length: number) => unit.repeat(Math.ceil(length / unit.length)).slice(0, length);
const joined = (segments: readonly TextSegment[]) => segments.map((segment) => segment.text).join('');

const MB = 1_000_000;

describe('long texts in parts', () => {
  // Each text, and where every cut must fall in it.
  it.each([
    { name: '1 MB of lines', text: repeated('第一行 line one\n', MB), cutsAfter: (before: string) => before.endsWith('\n') },
    { name: '1 MB of words', text: repeated('lorem ipsum dolor ', MB), cutsAfter: (before: string) => before.endsWith(' ') },
    {
      name: '1 MB of letters without a space',
      text: repeated('长文本没有空格', MB),
      cutsAfter: (before: string, after: string) => before.length > 0 && after.length > 0,
    },
    {
      name: '1 MB of emoji',
      text: repeated('😀', MB),
      cutsAfter: (before: string, after: string) => !/[\uD800-\uDBFF]$/.test(before) && !/^[\uDC00-\uDFFF]/.test(after),
    },
    {
      name: '1 MB of letters with marks',
      text: repeated('e\u0301', MB),
      cutsAfter: (_: string, after: string) => !after.startsWith('\u0301'),
    },
    {
      name: '1 MB of joined emoji',
      text: repeated('👩\u200D👩\u200D👧', MB),
      cutsAfter: (before: string, after: string) => !before.endsWith('\u200D') && !after.startsWith('\u200D'),
    },
    {
      name: '10 MB of words',
      text: repeated('十兆 Nuvik 0123456789 ', 10 * MB),
      cutsAfter: (before: string) => before.endsWith(' '),
    },
  ])('$name: parts of bounded length that together are the text', ({ text, cutsAfter }) => {
    const parts = textParts(text, []);
    expect(parts.map((part) => joined(part.segments)).join('')).toBe(text);
    expect(parts.every((part) => part.length <= TEXT_PART_CHARS)).toBe(true);
    expect(parts.slice(0, -1).every((part) => part.length > TEXT_PART_CHARS - CUT_LOOKBACK)).toBe(true);
    expect(parts.length).toBeLessThanOrEqual(Math.ceil(text.length / (TEXT_PART_CHARS - CUT_LOOKBACK)));
    expect(partCuts(text, []).filter((cut) => !cutsAfter(text.slice(cut - 8, cut), text.slice(cut, cut + 8)))).toEqual([]);
  });

  it('leaves a text that fits one part whole, as its plain pieces and mentions', () => {
    const text = repeated('你好 @张三 ', TEXT_PART_CHARS);
    const spans = drawnMentionSpans(text, ['张三']);
    expect(textParts(text, spans).map((part) => part.segments)).toEqual([segmentsIn(text, spans, 0, 0, text.length).segments]);
    expect(spans).toHaveLength(Math.floor(TEXT_PART_CHARS / '你好 @张三 '.length));
  });

  it('never cuts a mention in two', () => {
    // Mentions five units apart, with nowhere better to cut: one lands across the longest cut.
    const text = repeated('@张三丰x', 3 * TEXT_PART_CHARS);
    const spans = drawnMentionSpans(text, ['张三丰']);
    const parts = textParts(text, spans);
    expect(parts.map((part) => joined(part.segments)).join('')).toBe(text);
    const mentions = parts.flatMap((part) => part.segments.filter((segment) => segment.kind === 'mention'));
    expect(mentions).toHaveLength(spans.length);
    expect(mentions.every((segment) => segment.text === '@张三丰')).toBe(true);
    // Every cut lands where a mention begins.
    expect(partCuts(text, spans).filter((cut) => cut < MENTION_SCAN_CHARS && cut % 5 !== 0)).toEqual([]);
  });
});

describe('text prefixes', () => {
  it.each([
    { text: '短', max: 100, prefix: '短' },
    { text: 'abcdef', max: 3, prefix: 'abc' },
    { text: 'ab😀c', max: 3, prefix: 'ab' },
    { text: 'ab😀c', max: 4, prefix: 'ab😀' },
    { text: repeated('长', 10 * MB), max: 100, prefix: repeated('长', 100) },
  ])('the first $max units of a text of $text.length', ({ text, max, prefix }) => {
    expect(textPrefix(text, max)).toBe(prefix);
  });
});
