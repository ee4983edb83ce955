// @vitest-environment node
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

// The colour emoji faces of the base stylesheet against Unicode's own emoji properties, as the
// JavaScript engine running the checks knows them.

const BASE_CSS = readFileSync(path.resolve(import.meta.dirname, '../styles/base.css'), 'utf8');

/** The joiner, U+FE0F, the keycap mark and the tags: parts of emoji sequences, emoji of none. */
const SEQUENCE_PARTS = new Set([0x200d, 0xfe0f, 0x20e3, ...Array.from({ length: 0x60 }, (_, index) => 0xe0020 + index)]);

/** Characters the colour font has whose default look is text. */
const TEXT_DEFAULT = ['↔', '↩', '▶', '◀', '☀', '✔', '❤', '™', '©', '#', '1'];

interface Rule {
  selectors: string[];
  declarations: Map<string, string>;
}

/** The rules of a flat stylesheet (no nested blocks), comments left out. */
function rulesOf(css: string): Rule[] {
  const plain = css.replace(/\/\*[\s\S]*?\*\//g, '');
  return [...plain.matchAll(/([^{}]+)\{([^{}]*)\}/g)].map(([, prelude, body]) => ({
    selectors: prelude!.split(',').map((selector) => selector.trim()),
    declarations: new Map(
      body!
        .split(';')
        .map((declaration) => declaration.split(/:(.*)/s).map((part) => part.trim()))
        .filter(([name, value]) => name && value)
        .map(([name, value]) => [name!, value!.replace(/\s+/g, ' ')]),
    ),
  }));
}

function familiesOf(value: string): string[] {
  return value.split(',').map((family) => family.trim().replace(/^'(.*)'$/, '$1'));
}

/** Code points of a unicode-range: single points, spans and `?` wildcards. */
function codePointsOf(range: string): Set<number> {
  const points = new Set<number>();
  for (const entry of range.split(',').map((part) => part.trim().replace(/^U\+/i, ''))) {
    const [low, high] = entry.includes('?')
      ? [entry.replace(/\?/g, '0'), entry.replace(/\?/g, 'F')]
      : [entry.split('-')[0]!, entry.split('-')[1] ?? entry.split('-')[0]!];
    for (let point = parseInt(low, 16); point <= parseInt(high, 16); point += 1) points.add(point);
  }
  return points;
}

const RULES = rulesOf(BASE_CSS);

function faceRange(family: string): Set<number> {
  const face = RULES.find(
    (rule) => rule.selectors[0] === '@font-face' && familiesOf(rule.declarations.get('font-family') ?? '')[0] === family,
  );
  expect(face, `the face ${family}`).toBeDefined();
  return codePointsOf(face!.declarations.get('unicode-range') ?? '');
}

function fontListOf(selector: string): string[] {
  const rule = RULES.find((entry) => entry.selectors.includes(selector) && entry.declarations.has('font-family'));
  expect(rule, `a font list for ${selector}`).toBeDefined();
  return familiesOf(rule!.declarations.get('font-family')!);
}

/** Every assigned code point outside the surrogates that the property pattern matches. */
function codePointsWith(property: RegExp): number[] {
  const points: number[] = [];
  for (let point = 0; point <= 0x10ffff; point += 1) {
    if ((point < 0xd800 || point > 0xdfff) && property.test(String.fromCodePoint(point))) points.push(point);
  }
  return points;
}

const hex = (point: number) => `U+${point.toString(16).toUpperCase()}`;
const codePoints = (text: string) => [...text].map((char) => char.codePointAt(0)!);

const FACES = [
  { family: 'Nuvik Emoji', property: /^\p{Emoji_Presentation}$/u },
  { family: 'Nuvik Emoji Marked', property: /^\p{Emoji}$/u },
];

describe.each(FACES)('the face $family', ({ family, property }) => {
  it('holds only characters of its property and the parts of sequences', () => {
    const range = faceRange(family);
    const strays = [...range].filter((point) => !SEQUENCE_PARTS.has(point) && !property.test(String.fromCodePoint(point)));
    expect(strays.map(hex)).toEqual([]);
  });

  it('holds every character of its property and every part of a sequence', () => {
    const range = faceRange(family);
    const missing = [...codePointsWith(property), ...SEQUENCE_PARTS].filter((point) => !range.has(point));
    expect(missing.map(hex)).toEqual([]);
  });
});

describe('where the colour faces draw', () => {
  it.each(TEXT_DEFAULT)('%s in running text is left to the text fonts, and drawn as emoji where emoji are shown', (char) => {
    const [point] = codePoints(char);
    expect(faceRange('Nuvik Emoji').has(point!)).toBe(false);
    expect(faceRange('Nuvik Emoji Marked').has(point!)).toBe(true);
  });

  it('running text takes the colour face for default emoji, before the system font', () => {
    const running = faceRange('Nuvik Emoji');
    const list = fontListOf('body');
    expect(list.indexOf('Nuvik Emoji')).toBeGreaterThanOrEqual(0);
    expect(list.indexOf('Nuvik Emoji')).toBeLessThan(list.indexOf('system-ui'));
    expect(list).not.toContain('Nuvik Emoji Marked');
    for (const emoji of ['😀', '👍🏽', '🇨🇳', '⭐']) expect(codePoints(emoji).every((point) => running.has(point))).toBe(true);
  });

  it.each(['.emoji', '.msg-reaction-emoji', '.ctx-menu-emoji', '.msg-emoji'])(
    '%s draws ☀️, ❤️ and ✌️ whole in the colour face',
    (selector) => {
      const [first] = fontListOf(selector);
      expect(first).toBe('Nuvik Emoji Marked');
      const marked = faceRange(first!);
      for (const emoji of ['☀\uFE0F', '❤\uFE0F', '✌\uFE0F', '1\uFE0F\u20E3', '😀']) {
        expect(codePoints(emoji).every((point) => marked.has(point)), emoji).toBe(true);
      }
    },
  );
});
