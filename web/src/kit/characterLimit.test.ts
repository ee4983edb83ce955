import { describe, expect, it } from 'vitest';
import { limitCharacters } from './characterLimit';

const E = '😀';

describe('limitCharacters', () => {
  it.each([
    { name: 'a text within the limit stays', next: 'abc', max: 3, previous: '', kept: 'abc' },
    { name: 'emoji count one each', next: E.repeat(3), max: 3, previous: '', kept: E.repeat(3) },
    { name: 'a long paste keeps the first characters', next: E.repeat(5), max: 3, previous: '', kept: E.repeat(3) },
    { name: 'a cut never parts a pair', next: `a${E.repeat(3)}`, max: 3, previous: '', kept: `a${E}${E}` },
    { name: 'typing at the end of a full text is refused', next: `${E}${E}x`, max: 2, previous: E + E, kept: E + E },
    { name: 'typing in the middle of a full text keeps its end', next: 'abXc', max: 3, previous: 'abc', kept: 'abc' },
    { name: 'a paste in the middle keeps what fits and the end', next: `a${E}${E}${E}b`, max: 4, previous: 'ab', kept: `a${E}${E}b` },
    { name: 'a pasted emoji that does not fit is left out whole', next: `ab${E}`, max: 2, previous: 'a', kept: 'ab' },
    { name: 'an emoji typed before one of the same first half', next: `😁${E}`, max: 1, previous: E, kept: E },
    { name: 'a text already past the limit is cut from its start', next: 'abcdx', max: 3, previous: 'abcd', kept: 'abc' },
  ])('$name', ({ next, max, previous, kept }) => {
    expect(limitCharacters(next, max, previous)).toBe(kept);
  });

  it('never leaves half a pair behind, wherever the paste lands', () => {
    const characters = [E, 'a', E];
    const previous = characters.join('');
    for (let at = 0; at <= characters.length; at += 1) {
      const pasted = [...characters.slice(0, at), E.repeat(4), ...characters.slice(at)].join('');
      const kept = limitCharacters(pasted, 5, previous);
      expect(Array.from(kept)).toHaveLength(5);
      expect(kept).not.toMatch(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/);
    }
  });
});
