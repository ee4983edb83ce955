import { describe, expect, it } from 'vitest';
import { userViewOf } from '../../messaging/store';
import { user } from '../../messaging/store/fixtures.test-support';
import { createNamesLookup } from './namesLookup';

const users = { u1: user('u1', { name: '甲' }), u2: user('u2', { name: '乙' }) };
const lookupOf = (table: typeof users, remarks: Record<string, string> = {}) => (id: string) => userViewOf(table, remarks, id);

describe('createNamesLookup', () => {
  it.each<[string, ReturnType<typeof lookupOf>, boolean]>([
    ['a drawn user comes online', lookupOf({ ...users, u1: user('u1', { name: '甲', online: true }) }), true],
    ['a user it never drew is renamed', lookupOf({ ...users, u2: user('u2', { name: '丙' }) }), true],
    ['a drawn user is renamed', lookupOf({ ...users, u1: user('u1', { name: '丁' }) }), false],
    ['a drawn user gets a remark', lookupOf(users, { u1: '老甲' }), false],
    ['a drawn user changes colour', lookupOf({ ...users, u1: user('u1', { name: '甲', avatarColor: '#ffffff' }) }), false],
  ])('keeps its identity when %s', (_case, next, kept) => {
    const namesOf = createNamesLookup();
    const first = namesOf(lookupOf(users));
    first('u1');
    const second = namesOf(next);
    expect(second === first).toBe(kept);
    expect(second('u2')).toEqual(next('u2'));
  });
});
