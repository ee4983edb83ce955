import { describe, expect, it } from 'vitest';
import { request, user } from '../messaging/store/fixtures.test-support';
import type { User } from '../messaging/api';
import { relationOf, userHandleLine, type Relation } from './relation';

describe('relationOf', () => {
  const me = 'me';
  const friends = new Set(['u_friend', 'u_both']);
  const incoming = [request('r1', 'u_in', me), request('r2', 'u_both', me), request('r3', 'u_cross', me)];
  const outgoing = [request('r4', me, 'u_out'), request('r5', me, 'u_cross')];

  it.each<[string, User, Relation]>([
    ['myself, even when the server calls me a friend', user(me, { relation: 'friend' }), 'self'],
    ['a friend wins over a pending request', user('u_both'), 'friend'],
    ['a request I sent', user('u_out', { relation: 'none' }), 'outgoing'],
    ['requests both ways: mine is checked first', user('u_cross'), 'outgoing'],
    ['a request sent to me', user('u_in', { relation: 'none' }), 'incoming'],
    ['otherwise what the server said', user('u_x', { relation: 'incoming' }), 'incoming'],
    ['a stranger', user('u_y', { relation: 'none' }), 'none'],
    ['a record without a relation', user('u_z', { relation: null }), 'none'],
  ])('%s', (_name, subject, expected) => {
    expect(relationOf(subject, me, friends, incoming, outgoing)).toBe(expected);
  });

  it('matches nobody as self before the signed-in user is known', () => {
    expect(relationOf(user('u_y', { relation: 'none' }), null, friends, [], [])).toBe('none');
  });
});

describe('userHandleLine', () => {
  it.each<[string, Partial<User>, string]>([
    ['display form of the user name and the e-mail', { username: 'lin', displayUsername: 'Lin', email: 'lin@x.cn' }, '@Lin · lin@x.cn'],
    ['the plain user name without a display form', { username: 'lin', displayUsername: '', email: null }, '@lin'],
    ['a display form alone is not a handle', { username: null, displayUsername: 'Lin', email: 'lin@x.cn' }, 'lin@x.cn'],
    ['neither', { username: null, email: '' }, '-'],
  ])('%s', (_name, extra, expected) => {
    expect(userHandleLine(user('u1', extra))).toBe(expected);
  });
});
