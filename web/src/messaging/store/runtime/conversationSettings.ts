// My own pin and mute settings of a conversation: shown at once (a pin reorders the list).

import { apiMuteConversation, apiPinConversation, apiUnmuteConversation, apiUnpinConversation } from '../../api';
import type { ContactActions } from '../actionTypes';
import type { SetFlag } from './conversationFlags';
import type { StoreRuntime } from './runtime';

type SettingActions = Pick<
  ContactActions,
  'pinConversation' | 'unpinConversation' | 'muteConversation' | 'unmuteConversation'
>;

export function createSettingActions(runtime: StoreRuntime, setFlag: SetFlag): SettingActions {
  const options = runtime.requestOptions;
  return {
    pinConversation: (convId) => setFlag(convId, 'pinned', true, () => apiPinConversation(convId, options)),
    unpinConversation: (convId) => setFlag(convId, 'pinned', false, () => apiUnpinConversation(convId, options)),
    muteConversation: (convId) => setFlag(convId, 'muted', true, () => apiMuteConversation(convId, options)),
    unmuteConversation: (convId) => setFlag(convId, 'muted', false, () => apiUnmuteConversation(convId, options)),
  };
}
