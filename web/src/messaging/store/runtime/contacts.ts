// The store's contact, group and settings actions, but for the plain loads (loaders.ts) and the
// block list (blocks.ts).

import type { ContactActions } from '../actionTypes';
import type { BlockActions } from './blocks';
import { createFriendActions } from './contactsFriends';
import { createGroupActions } from './contactsGroups';
import { createProfileActions } from './contactsProfile';
import { createFlagSetter } from './conversationFlags';
import { createOpeningActions } from './conversationOpening';
import { createSettingActions } from './conversationSettings';
import { createGroupAdminActions } from './groupAdmin';
import { createJoinRequestActions } from './joinRequests';
import type { LoaderActions } from './loaders';
import type { ReadingActions } from './reading';
import type { StoreRuntime } from './runtime';
import type { Settle } from './settle';

export type ChangeActions = Omit<ContactActions, keyof LoaderActions | keyof BlockActions>;

export function createContactActions(
  runtime: StoreRuntime,
  settle: Settle,
  selectConversation: ReadingActions['selectConversation'],
): ChangeActions {
  const setFlag = createFlagSetter(runtime, settle);
  return {
    ...createProfileActions(runtime, settle),
    ...createFriendActions(runtime, settle),
    ...createGroupActions(runtime, settle),
    ...createOpeningActions(runtime, settle, selectConversation),
    ...createGroupAdminActions(runtime, settle, setFlag),
    ...createJoinRequestActions(runtime, settle),
    ...createSettingActions(runtime, setFlag),
  };
}
