import { describe, expect, it } from 'vitest';
import { fitSize } from '../viewers/fitSize';
import { callRecordText } from './callText';
import { fileExtension, fileNameParts, fileTypeIcon, formatFileSize, shownFileName } from './fileKinds';
import { fitImageBox } from './ImageBubble';
import {
  drawnMentionSpans,
  findMentionSpans,
  MENTION_SCAN_CHARS,
  mentionedMemberIds,
  type MentionPick,
  type MentionSpan,
} from './mentions';
import { textParts } from './textParts';
import { workOf } from './workCount.test-support';

describe('file cards', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1024 * 1024 - 1, '1024.0 KB'],
    [1024 * 1024, '1.0 MB'],
    [5 * 1024 * 1024 + 512 * 1024, '5.5 MB'],
  ])('%d bytes read %s', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it.each([
    ['report.PDF', 'pdf', 'var(--danger)', 'document'],
    ['archive.tar.gz', 'gz', 'var(--avatar-neutral)', 'plain'],
    ['.bashrc', '', 'var(--avatar-neutral)', 'plain'],
    ['README', '', 'var(--avatar-neutral)', 'plain'],
    ['sheet.xlsx', 'xlsx', 'var(--avatar-green)', 'spreadsheet'],
    ['design.fig', 'fig', 'var(--avatar-purple)', 'pen'],
    ['main.tsx', 'tsx', 'var(--primary)', 'code'],
    ['notes.docx', 'docx', 'var(--primary)', 'document'],
    ['odd.constructor', 'constructor', 'var(--avatar-neutral)', 'plain'],
  ])('%s has the %s tile', (name, ext, color, glyph) => {
    expect(fileExtension(name)).toBe(ext);
    expect(fileTypeIcon(ext)).toEqual({ color, glyph });
  });
});

describe('file names with direction controls', () => {
  it.each([
    { name: '发票\u202Efdp.exe', stem: '发票fdp', ext: '.exe', tile: 'exe' },
    { name: 'photo\u202Egnp.js', stem: 'photognp', ext: '.js', tile: 'js' },
    { name: '报告\u2067.pdf\u2069.exe', stem: '报告.pdf', ext: '.exe', tile: 'exe' },
    { name: 'a\u200F\u200E\u061C\u202A\u202B\u202C\u202D\u2066\u2068b.txt', stem: 'ab', ext: '.txt', tile: 'txt' },
    { name: '\u202E.hidden', stem: '.hidden', ext: '', tile: '' },
    { name: 'שלום.pdf', stem: 'שלום', ext: '.pdf', tile: 'pdf' },
  ])('$name shows as $stem and $ext', ({ name, stem, ext, tile }) => {
    expect(fileNameParts(name)).toEqual({ stem, ext });
    expect(shownFileName(name)).toBe(stem + ext);
    expect(fileExtension(name)).toBe(tile);
  });
});

/** `count` mentions of three members, one a prefix of another. */
const manyMentions = (count: number) =>
  Array.from({ length: count }, (_, index) => ['@张三丰 ', '@张三 ', '@李四 '][index % 3]).join('');
/** The three members, then as many more named 张三 as `manyMentions` mentions 张三. */
const manyPicks = (count: number): MentionPick[] => [
  { id: 'u1', name: '张三' },
  { id: 'u2', name: '张三丰' },
  { id: 'u3', name: '李四' },
  ...Array.from({ length: Math.floor(count / 3) }, (_, index) => ({ id: `u${index + 4}`, name: '张三' })),
];

/** The text as drawn: plain pieces and highlighted mentions of the names, all parts in a row. */
const mentionSegments = (text: string, names: readonly string[]) =>
  textParts(text, drawnMentionSpans(text, names)).flatMap((part) => part.segments);

/** Spans as the rule states it: each name longest first, its hits from the start, one unit on after each. */
function spansByTheRule(text: string, names: readonly string[]): MentionSpan[] {
  const ranked = [...new Set(names.filter((name) => name !== ''))].sort((a, b) => b.length - a.length);
  const kept: MentionSpan[] = [];
  for (const name of ranked) {
    for (let from = text.indexOf(`@${name}`); from !== -1; from = text.indexOf(`@${name}`, from + 1)) {
      const end = from + name.length + 1;
      if (kept.every((span) => span.end <= from || span.start >= end)) kept.push({ start: from, end, name });
    }
  }
  return kept.sort((a, b) => a.start - b.start);
}

/** Repeatable numbers in [0, 1). */
function seeded(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1_103_515_245 + 12_345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

describe('mentions', () => {
  it('lets the longer name win over its prefix', () => {
    expect(findMentionSpans('你好 @张三丰 和 @张三', ['张三', '张三丰'])).toEqual([
      { start: 3, end: 7, name: '张三丰' },
      { start: 10, end: 13, name: '张三' },
    ]);
  });

  it('finds repeats, skips empty names and text without "@"', () => {
    expect(findMentionSpans('@a@a a', ['a', '', 'a'])).toEqual([
      { start: 0, end: 2, name: 'a' },
      { start: 2, end: 4, name: 'a' },
    ]);
    expect(findMentionSpans('张三 说', ['张三'])).toEqual([]);
  });

  it('maps spans to picked members in text order without repeats', () => {
    const picks = [
      { id: 'u1', name: '张三' },
      { id: 'u2', name: '李四' },
      { id: 'u3', name: '张三' },
    ];
    expect(mentionedMemberIds('@李四 @张三 @张三 @张三', picks)).toEqual(['u2', 'u1', 'u3']);
    expect(mentionedMemberIds('@王五 你好', picks)).toEqual([]);
  });

  // The work is counted, not timed (see `workOf`). Sixteen times the mentions make a text sixteen
  // times as long and may cost at most twice sixteen times the work; a cost that grows with the
  // square (each hit checked against every kept span, or against every pick) takes hundreds of times.
  it.each([
    {
      name: 'findMentionSpans',
      run: (text: string) => findMentionSpans(text, ['张三', '张三丰', '李四']).length,
      found: 80_000,
    },
    {
      // Every "@张三" takes a member of its own: the first, then those that follow in the list.
      name: 'mentionedMemberIds',
      run: (text: string, picks: readonly MentionPick[]) => mentionedMemberIds(text, picks).length,
      found: 26_667 + 2,
    },
  ])('$name does work in line with the number of mentions', ({ run, found }) => {
    let result = 0;
    const measured = (count: number, limit?: number) => {
      const [text, picks] = [manyMentions(count), manyPicks(count)];
      return workOf((counted) => {
        result = run(counted(text), picks);
      }, limit);
    };
    const few = measured(5_000);
    // The count sees the matcher's reading: it passes over the whole text at least once.
    expect(few).toBeGreaterThanOrEqual(manyMentions(5_000).length);
    measured(80_000, 2 * 16 * few);
    expect(result).toBe(found);
  });

  // Three letters make every kind of clash likely: names inside names, "@" inside names, and
  // repeats of one name overlapping each other.
  it('keeps exactly the spans of the longest-first rule, on texts and names of a small alphabet', () => {
    const next = seeded(7);
    const word = (length: number) => Array.from({ length }, () => 'ab@'[Math.floor(next() * 3)]).join('');
    for (let round = 0; round < 2_000; round += 1) {
      const names = Array.from({ length: 1 + Math.floor(next() * 4) }, () => word(Math.floor(next() * 4)));
      const text = word(Math.floor(next() * 24));
      expect(findMentionSpans(text, names), `${JSON.stringify(text)} ${JSON.stringify(names)}`).toEqual(
        spansByTheRule(text, names),
      );
    }
  });

  it.each([
    { text: '@a@a@a@a', names: ['a@a'], starts: [0, 4] },
    { text: '@a@b@c', names: ['a@b', 'b@c'], starts: [0] },
    { text: '@a@b@c', names: ['b@c', 'a@b'], starts: [2] },
    { text: '@😀@😀 @😀', names: ['😀'], starts: [0, 3, 7] },
  ])('$text with $names keeps the spans starting at $starts', ({ text, names, starts }) => {
    expect(findMentionSpans(text, names).map((span) => span.start)).toEqual(starts);
  });

  // Counted like the mentions above: a matcher that tries every name at every "@" does work that
  // grows with the square of the members, which sixteen times the members shows as plainly as
  // any larger number would.
  it('finds a mention of each of many different members in one text, with work in line with their number', () => {
    const mentionEach = (count: number, limit?: number) => {
      const names = Array.from({ length: count }, (_, index) => `成员${index}`);
      const text = names.map((name) => `@${name} `).join('');
      const picks = names.map((name, index) => ({ id: `u${index}`, name }));
      let found = { spans: [] as MentionSpan[], ids: [] as string[] };
      const work = workOf((counted) => {
        found = { spans: findMentionSpans(counted(text), names), ids: mentionedMemberIds(counted(text), picks) };
      }, limit);
      return { names, text, picks, work, ...found };
    };
    const few = mentionEach(1_000).work;
    const { names, text, picks, spans, ids } = mentionEach(16_000, 2 * 16 * few);
    expect(spans).toHaveLength(16_000);
    const wrong = spans.filter((span, index) => span.name !== names[index] || text.slice(span.start, span.end) !== `@${span.name}`);
    expect(wrong).toEqual([]);
    expect(ids).toEqual(picks.map((pick) => pick.id));
  });

  it('highlights the mentions of the text’s first characters only, and keeps the whole text', () => {
    const text = manyMentions(80_000);
    const segments = mentionSegments(text, ['张三', '张三丰', '李四']);
    expect(segments.map((segment) => segment.text).join('')).toBe(text);
    const mentions = findMentionSpans(text.slice(0, MENTION_SCAN_CHARS), ['张三', '张三丰', '李四']);
    expect(segments.filter((segment) => segment.kind === 'mention')).toHaveLength(mentions.length);
    expect(mentions.length).toBeLessThan(MENTION_SCAN_CHARS / 3);
  });

  it('cuts the text into plain pieces and mentions', () => {
    expect(mentionSegments('hi @张三丰!', ['张三', '张三丰'])).toEqual([
      { kind: 'text', text: 'hi ' },
      { kind: 'mention', text: '@张三丰' },
      { kind: 'text', text: '!' },
    ]);
    expect(mentionSegments('<b>@x</b>', [])).toEqual([{ kind: 'text', text: '<b>@x</b>' }]);
    expect(mentionSegments('', ['x'])).toEqual([{ kind: 'text', text: '' }]);
  });
});

describe('call records', () => {
  it.each([
    [{ kind: 'audio', status: 'completed', durationSec: 75 }, '通话时长 01:15'],
    [{ kind: 'video', status: 'completed' }, '通话时长 00:00'],
    [{ kind: 'video', status: 'missed', durationSec: 0 }, '未接听'],
    [{ kind: 'audio', status: 'declined', durationSec: 0 }, '已拒绝'],
    [{ kind: 'audio', status: 'canceled', durationSec: 0 }, '已取消'],
    [{ kind: 'video', status: 'failed', durationSec: 0 }, '通话连接失败'],
    [{ kind: 'video', status: 'ringing', durationSec: 0 }, '视频通话'],
    [{ kind: 'audio', status: 'ringing', durationSec: 0 }, '语音通话'],
  ] as const)('%o reads %s', (call, text) => {
    expect(callRecordText(call as Parameters<typeof callRecordText>[0])).toBe(text);
  });
});

describe('picture boxes', () => {
  it.each([
    [640, 480, { width: 320, height: 240 }],
    [100, 100, { width: 100, height: 100 }],
    [300, 900, { width: 120, height: 360 }],
    [null, 480, null],
    [640, 0, null],
  ])('%s by %s', (width, height, box) => {
    expect(fitImageBox(width, height)).toEqual(box);
  });

  it('fits a video thumbnail into its box without enlarging', () => {
    expect(fitSize(1280, 720, 200, 150)).toEqual({ width: 200, height: 113 });
    expect(fitSize(100, 50, 200, 150)).toEqual({ width: 100, height: 50 });
  });
});
