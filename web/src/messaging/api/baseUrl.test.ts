import { describe, expect, it } from 'vitest';
import { resolveMediaUrl, trimTrailingSlashes } from './baseUrl';

describe('trimTrailingSlashes', () => {
  it.each([
    ['https://im.example', 'https://im.example'],
    ['https://im.example/', 'https://im.example'],
    ['https://im.example//', 'https://im.example'],
    ['http://127.0.0.1:3020///', 'http://127.0.0.1:3020'],
  ])('%s gives exactly one slash before /api/', (base, trimmed) => {
    expect(trimTrailingSlashes(base)).toBe(trimmed);
    expect(`${trimTrailingSlashes(base)}/api/me`).toBe(`${trimmed}/api/me`);
  });
});

describe('resolveMediaUrl', () => {
  const base = 'https://im.example';
  it.each([
    ['/media/a.png', 'https://im.example/media/a.png'],
    ['//cdn.example/a.png', 'https://im.example//cdn.example/a.png'],
    ['https://cdn.example/a.png', 'https://cdn.example/a.png'],
    ['blob:nuvik://localhost/1234', 'blob:nuvik://localhost/1234'],
    ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
    ['media/a.png', 'media/a.png'],
    ['', ''],
  ])('%j -> %j', (url, resolved) => {
    expect(resolveMediaUrl(url, base)).toBe(resolved);
  });
});
