import { describe, expect, it } from 'vitest';
import { readAccountUser } from './accountUser';

const USER = { id: 'u_1', name: '林晓雨', username: 'linxiaoyu', displayUsername: 'LinXiaoyu', email: 'l@x.cn', image: '/a.png' };

describe('readAccountUser', () => {
  it('reads the user of a reply and nothing else of it', () => {
    expect(readAccountUser({ token: 't', user: { ...USER, role: 'admin' } })).toEqual(USER);
  });

  it.each([
    ['no body', undefined],
    ['a null body', null],
    ['a body that is a text', 'user'],
    ['no user', { token: 't' }],
    ['a null user', { user: null }],
    ['a user that is a list', { user: [USER] }],
    ['a user that is a text', { user: 'u_1' }],
  ])('gives none for %s', (_label, body) => {
    expect(readAccountUser(body)).toBeUndefined();
  });

  it.each([
    ['a number', 42, ''],
    ['null', null, ''],
    ['a list', ['x'], ''],
    ['an object', { x: 1 }, ''],
  ])('reads a text member that is %s as the empty text, and such an image as none', (_label, wrong, text) => {
    const read = readAccountUser({ user: { ...USER, name: wrong, username: wrong, displayUsername: wrong, email: wrong, image: wrong } });
    expect(read).toEqual({ ...USER, name: text, username: text, displayUsername: text, email: text, image: null });
  });

  it.each([
    ['a number', 7, '7'],
    ['absent', undefined, ''],
    ['an object', { id: 'u_1' }, ''],
    ['__proto__', '__proto__', ''],
    ['constructor', 'constructor', ''],
    ['hasOwnProperty', 'hasOwnProperty', ''],
  ])('an id that is %s reads as %j', (_label, value, read) => {
    expect(readAccountUser({ user: { ...USER, id: value } })?.id).toBe(read);
  });

  it('keeps a huge name whole', () => {
    const name = '林'.repeat(10 * 1024 * 1024);
    expect(readAccountUser({ user: { ...USER, name } })?.name).toBe(name);
  });

  it('a user member named __proto__ reaches no prototype', () => {
    const read = readAccountUser(JSON.parse(`{"user":{"__proto__":{"polluted":1},"id":"u_1"}}`)) as Record<string, unknown>;
    expect(Object.getPrototypeOf(read)).toBe(Object.prototype);
    expect(read.polluted).toBeUndefined();
  });
});
