// Names of the people the panel lists.

import type { User } from '../../messaging';
import type { UserView } from '../../messaging/store';

/** My name for someone the store knows (remark first), else the name their record carries. */
export function displayNameOf(view: UserView, fallback: string): string {
  return view.realName !== undefined ? view.name : fallback || view.name;
}

/** My friends who are not in the group, under the names I know them by. */
export function inviteCandidates(
  friends: readonly User[],
  memberIds: ReadonlySet<string>,
  getUser: (userId: string) => UserView,
): User[] {
  return friends
    .filter((friend) => !memberIds.has(friend.id))
    .map((friend) => ({ ...friend, name: displayNameOf(getUser(friend.id), friend.name) }));
}
