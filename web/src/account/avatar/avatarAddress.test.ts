import { describe, expect, it } from 'vitest';
import { avatarPhotoUrl, avatarPixelSize, initials } from './avatarAddress';
import { photoErrorStep } from './photoRetry';

describe('avatarPixelSize', () => {
  it.each<[number, number | undefined, number]>([
    [40, 1.5, 60],
    [400, 2, 512],
    [10, 1, 16],
    [40, undefined, 40],
    [40, 0, 40],
    [40, Number.NaN, 40],
    [33, 1.25, 41],
    [512, 1, 512],
    [16, 1, 16],
  ])('%d px at ratio %s asks for %d', (size, ratio, px) => {
    expect(avatarPixelSize(size, ratio)).toBe(px);
  });
});

describe('avatarPhotoUrl', () => {
  const base = 'https://acc.example';
  it.each<[string, { version?: number; retry?: number }, string]>([
    ['no version, no retry', {}, 'https://acc.example/api/avatar/u_1?size=60'],
    ['a bumped version', { version: 1 }, 'https://acc.example/api/avatar/u_1?size=60&v=1'],
    ['a retry', { retry: 2 }, 'https://acc.example/api/avatar/u_1?size=60&r=2'],
    ['both, version first', { version: 7, retry: 1 }, 'https://acc.example/api/avatar/u_1?size=60&v=7&r=1'],
  ])('%s', (_name, options, url) => {
    expect(avatarPhotoUrl('u_1', 40, { ...options, devicePixelRatio: 1.5, baseUrl: base })).toBe(url);
  });

  it('encodes the user id as one path segment', () => {
    expect(avatarPhotoUrl('a/b?c=d&e', 32, { devicePixelRatio: 1, baseUrl: base })).toBe(
      'https://acc.example/api/avatar/a%2Fb%3Fc%3Dd%26e?size=32',
    );
  });
});

describe('initials', () => {
  it.each([
    ['  lin', 'L'],
    ['林晓雨', '林'],
    ['', '?'],
    ['   ', '?'],
    ['😀 smile', '😀'],
    ['ärger', 'Ä'],
  ])('%j gives %j', (name, letter) => {
    expect(initials(name)).toBe(letter);
  });
});

describe('photoErrorStep', () => {
  it.each<[boolean, number, ReturnType<typeof photoErrorStep>]>([
    [true, 0, { kind: 'drop-override' }],
    [true, 2, { kind: 'drop-override' }],
    [false, 0, { kind: 'retry', delayMs: 1500 }],
    [false, 1, { kind: 'retry', delayMs: 3000 }],
    [false, 2, { kind: 'fail' }],
  ])('override %s, retry %d', (usingOverride, retry, step) => {
    expect(photoErrorStep(usingOverride, retry)).toEqual(step);
  });
});
