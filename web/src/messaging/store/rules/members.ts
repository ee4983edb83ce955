// Group member lists.

import type { Member } from '../../api';

/** Roles after an ownership transfer: the new owner "owner", every former owner "member", the rest as held. */
export function withNewOwner(members: readonly Member[], ownerId: string): Member[] {
  return members.map((member) => {
    if (member.id === ownerId) return member.role === 'owner' ? member : { ...member, role: 'owner' };
    return member.role === 'owner' ? { ...member, role: 'member' } : member;
  });
}
