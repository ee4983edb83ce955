// Contact actions whose behaviour is not in this build yet: each answers with a
// rejected promise, so a caller that awaits it shows the error and nothing changes.

import type { ContactActions } from '../actionTypes';

export class NotYetAvailableError extends Error {
  override readonly name = 'NotYetAvailableError';

  constructor(readonly action: string) {
    super(`not yet available: ${action}`);
  }
}

export const UNAVAILABLE_CONTACT_ACTIONS = [
  'inviteMembers',
  'removeMember',
  'renameGroupConversation',
  'setGroupAdmin',
  'removeGroupAdmin',
  'transferOwner',
  'dissolveGroup',
  'setGroupAnnouncement',
  'setGroupAvatar',
  'setGroupSearchable',
  'approveJoinRequest',
  'declineJoinRequest',
  'setMuteAll',
  'muteMember',
  'unmuteMember',
  'pinConversation',
  'unpinConversation',
  'muteConversation',
  'unmuteConversation',
] as const satisfies ReadonlyArray<keyof ContactActions>;

type Unavailable = (typeof UNAVAILABLE_CONTACT_ACTIONS)[number];

export type UnavailableActions = Pick<ContactActions, Unavailable>;

export function unavailableActions(): UnavailableActions {
  const actions: Record<string, () => Promise<never>> = {};
  for (const name of UNAVAILABLE_CONTACT_ACTIONS) {
    actions[name] = () => Promise.reject(new NotYetAvailableError(name));
  }
  return actions as unknown as UnavailableActions;
}
