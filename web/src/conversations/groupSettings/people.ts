// Names of the people the panel lists.

import type { User } from '../../messaging';
import type { UserView } from '../../messaging/store';

/** My name for someone the store knows (remark first), else the name their record carries. */
export function displayNameOf(view: UserView, fallback: string): string {
  return view.realName !== undefined ? view.name : fallback || view.name;
}

/** A friend to invite: `name` is my name for them, `realName` their own. */
export type InviteCandidate = User & { realName: string };

/** My friends who are not in the group, under the names I know them by. */
export function inviteCandidates(
  friends: readonly User[],
  memberIds: ReadonlySet<string>,
  getUser: (userId: string) => UserView,
): InviteCandidate[] {
  return friends
    .filter((friend) => !memberIds.has(friend.id))
    .map((friend) => ({ ...friend, name: displayNameOf(getUser(friend.id), friend.name), realName: friend.name }));
}
