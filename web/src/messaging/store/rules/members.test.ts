import { describe, expect, it } from 'vitest';
import type { Member, MemberRole } from '../../api';
import { user } from '../fixtures.test-support';
import { withNewOwner } from './members';

const list = (...roles: Array<[string, MemberRole]>): Member[] =>
  roles.map(([id, role]) => ({ ...user(id), role, muteUntil: null }));

const roles = (members: Member[]) => members.map((m) => `${m.id}:${m.role}`);

describe('withNewOwner', () => {
  it.each([
    ['a member takes over', ['a:owner', 'b:admin', 'c:member'], 'c', ['a:member', 'b:admin', 'c:owner']],
    ['an admin takes over', ['a:owner', 'b:admin'], 'b', ['a:member', 'b:owner']],
    ['two former owners both step down', ['a:owner', 'b:owner', 'c:member'], 'c', ['a:member', 'b:member', 'c:owner']],
    ['the owner again changes nothing', ['a:owner', 'b:member'], 'a', ['a:owner', 'b:member']],
    ['a user not in the list: only the owner steps down', ['a:owner', 'b:admin'], 'z', ['a:member', 'b:admin']],
  ] as const)('%s', (_name, held, ownerId, expected) => {
    const members = list(...held.map((entry) => entry.split(':') as [string, MemberRole]));
    const next = withNewOwner(members, ownerId);
    expect(roles(next)).toEqual(expected);
    // Members whose role stays keep their record.
    next.forEach((member, index) => {
      if (member.role === members[index]!.role) expect(member).toBe(members[index]);
    });
  });
});
