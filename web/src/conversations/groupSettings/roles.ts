// Who may do what in a group: my role, the order members are listed in, and the actions each
// member row offers me.

import type { Conversation, Member, MemberRole } from '../../messaging';
import { isMutedNow } from './muting';

export const ROLE_ORDER: Readonly<Record<MemberRole, number>> = { owner: 0, admin: 1, member: 2 };

/** By role, keeping the server's order within a role. */
export function sortMembers(members: readonly Member[]): Member[] {
  return members
    .map((member, index) => ({ member, index }))
    .sort((a, b) => ROLE_ORDER[a.member.role] - ROLE_ORDER[b.member.role] || a.index - b.index)
    .map(({ member }) => member);
}

export function myRoleOf(
  conversation: Pick<Conversation, 'ownerId'>,
  meId: string | null,
  members: readonly Member[] | undefined,
): MemberRole {
  if (meId === null) return 'member';
  if (conversation.ownerId === meId) return 'owner';
  return members?.find((member) => member.id === meId)?.role ?? 'member';
}

export function isManagerRole(role: MemberRole): boolean {
  return role === 'owner' || role === 'admin';
}

export type MemberAction = 'removeAdmin' | 'setAdmin' | 'transfer' | 'mute' | 'unmute' | 'remove';

/** The member menu's items, in menu order; empty when the row has no menu. */
export function memberActions(
  myRole: MemberRole,
  member: Pick<Member, 'id' | 'role' | 'muteUntil'>,
  meId: string | null,
  now: Date = new Date(),
): MemberAction[] {
  const muteItem: MemberAction = isMutedNow(member.muteUntil, now) ? 'unmute' : 'mute';
  if (myRole === 'owner' && member.id !== meId) {
    if (member.role === 'admin') return ['removeAdmin', 'transfer', muteItem, 'remove'];
    if (member.role === 'member') return ['setAdmin', 'transfer', muteItem, 'remove'];
  }
  if (myRole === 'admin' && member.role === 'member' && member.id !== meId) return [muteItem, 'remove'];
  return [];
}
