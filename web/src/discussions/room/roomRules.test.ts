import { describe, expect, it } from 'vitest';
import {
  DEFAULT_PIP_POSITION,
  parsePipPosition,
  PIP_STORAGE_KEY,
  placeInset,
  positionFromOffset,
  readPipPosition,
  storePipPosition,
} from './pipPosition';
import { formatDiscussionCode, headCountText, senderName } from './roomRules';

describe('discussion code', () => {
  it.each([
    ['123456789', '123 456 789'],
    ['1234567890', '123 456 789 0'],
    ['123456', '123 456'],
    ['1234', '123 4'],
    ['123', '123'],
    ['', ''],
  ])('%j reads as %j', (code, shown) => {
    expect(formatDiscussionCode(code)).toBe(shown);
    expect(shown.replace(/ /g, '')).toBe(code);
  });
});

describe('head count and sender names', () => {
  it('counts the user with the participants', () => {
    expect(headCountText(0)).toBe('1 人');
    expect(headCountText(4)).toBe('5 人');
  });

  const names = {
    meId: 'u_me',
    myName: '我自己',
    participants: [{ id: 'u_a', name: '阿明' }],
    nameOf: (id: string) => `store:${id}`,
  };
  it.each([
    ['u_me', '我自己'],
    ['u_a', '阿明'],
    ['u_gone', 'store:u_gone'],
  ])('the sender %s is %s', (id, name) => {
    expect(senderName(id, names)).toBe(name);
  });
});

describe('camera inset position', () => {
  it.each([
    ['{"fx":0.25,"fy":0}', { fx: 0.25, fy: 0 }],
    ['{"fx":1.7,"fy":-2}', { fx: 1, fy: 0 }],
    ['{"fx":"0.5","fy":0.5}', DEFAULT_PIP_POSITION],
    ['{"fx":0.5}', DEFAULT_PIP_POSITION],
    ['null', DEFAULT_PIP_POSITION],
    ['[0.5,0.5]', DEFAULT_PIP_POSITION],
    ['not json', DEFAULT_PIP_POSITION],
    [null, DEFAULT_PIP_POSITION],
  ])('a stored %j reads as %j', (raw, position) => {
    expect(readPipPosition({ getItem: (key) => (key === PIP_STORAGE_KEY ? raw : null) })).toEqual(position);
  });

  it('falls back when storage refuses to be read, and ignores a failed write', () => {
    const refusing = {
      getItem: (): string | null => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('full');
      },
    };
    expect(readPipPosition(refusing)).toEqual(DEFAULT_PIP_POSITION);
    expect(() => storePipPosition({ fx: 0, fy: 0 }, refusing)).not.toThrow();
  });

  it('stores what it reads back', () => {
    const saved = new Map<string, string>();
    const storage = { getItem: (key: string) => saved.get(key) ?? null, setItem: (key: string, value: string) => void saved.set(key, value) };
    storePipPosition({ fx: 0.3, fy: 0.6 }, storage);
    expect(readPipPosition(storage)).toEqual({ fx: 0.3, fy: 0.6 });
    expect(parsePipPosition(JSON.parse(saved.get(PIP_STORAGE_KEY)!))).toEqual({ fx: 0.3, fy: 0.6 });
  });

  it.each([
    // 24 % of the width, 16:9.
    [500, 400, { fx: 1, fy: 1 }, { width: 120, height: 67.5, left: 380, top: 332.5 }],
    [500, 400, { fx: 0, fy: 0.5 }, { width: 120, height: 67.5, left: 0, top: 166.25 }],
    // At least 52 px, at most 200 px.
    [100, 80, { fx: 1, fy: 1 }, { width: 52, height: 29.25, left: 48, top: 50.75 }],
    [1000, 600, { fx: 1, fy: 0 }, { width: 200, height: 112.5, left: 800, top: 0 }],
    // A tile smaller than the inset has no free room.
    [40, 20, { fx: 1, fy: 1 }, { width: 52, height: 29.25, left: 0, top: 0 }],
  ])('a %d x %d tile at %j places the inset at %j', (width, height, position, box) => {
    expect(placeInset(width, height, position)).toEqual(box);
  });

  it.each([
    [190, 50, 380, 100, { fx: 0.5, fy: 0.5 }],
    [400, -5, 380, 100, { fx: 1, fy: 0 }],
    [10, 10, 0, 0, { fx: 0, fy: 0 }],
  ])('an inset dropped at %d,%d in free room %dx%d is at %j', (left, top, freeWidth, freeHeight, position) => {
    expect(positionFromOffset(left, top, freeWidth, freeHeight)).toEqual(position);
  });
});
