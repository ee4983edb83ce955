import { describe, expect, it } from 'vitest';
import type { User } from '../../api';
import { user } from '../fixtures.test-support';
import type { Table } from '../table';
import { upsertUsers } from './users';

const friend = user('u2', { remark: '老王', online: true });
const held: Table<User> = { u2: friend, u3: user('u3') };
const asPeer = user('u2', { online: true });
const again = { ...friend };

describe('upsertUsers', () => {
  it.each<[string, Array<User | null | undefined>, User, boolean]>([
    ['the later record of a user wins though it equals the held one', [asPeer, again], friend, true],
    ['the later record of a user wins though the earlier equals the held one', [again, asPeer], asPeer, false],
    ['a record that differs replaces the held one', [asPeer], asPeer, false],
    ['a record equal to the held one keeps it and the table', [again], friend, true],
    ['absent records are skipped', [null, undefined], friend, true],
  ])('%s', (_case, records, winner, sameTable) => {
    const users = upsertUsers(held, records);
    expect(users.u2).toBe(winner);
    expect(users.u3).toBe(held.u3);
    expect(users === held).toBe(sameTable);
  });

  it('puts a new user twice in one batch as the later record', () => {
    const later = user('u7', { name: '后来' });
    expect(upsertUsers(held, [user('u7'), later]).u7).toBe(later);
  });
});
