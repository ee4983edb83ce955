// Managing a group conversation: members, admins, owner, name, announcement, avatar, search
// visibility and muting. Member removal and renaming show at once and, when refused, bring
// back the list or the record as it was before the request.

import {
  apiDissolveGroup,
  apiInviteMembers,
  apiMuteMember,
  apiRemoveGroupAdmin,
  apiRemoveMember,
  apiRenameGroupConversation,
  apiSetGroupAdmin,
  apiSetGroupAnnouncement,
  apiSetGroupAvatar,
  apiSetGroupSearchable,
  apiSetMuteAll,
  apiTransferOwner,
  apiUnmuteMember,
  type ConversationResponse,
  type MembersResponse,
} from '../../api';
import type { ContactActions } from '../actionTypes';
import { withNewOwner } from '../rules/members';
import type { SetFlag } from './conversationFlags';
import type { StoreRuntime } from './runtime';
import type { Settle } from './settle';

type GroupAdminActions = Pick<
  ContactActions,
  | 'inviteMembers'
  | 'removeMember'
  | 'renameGroupConversation'
  | 'setGroupAdmin'
  | 'removeGroupAdmin'
  | 'transferOwner'
  | 'dissolveGroup'
  | 'setGroupAnnouncement'
  | 'setGroupAvatar'
  | 'setGroupSearchable'
  | 'setMuteAll'
  | 'muteMember'
  | 'unmuteMember'
>;

export function createGroupAdminActions(runtime: StoreRuntime, settle: Settle, setFlag: SetFlag): GroupAdminActions {
  const { store } = runtime;
  const options = runtime.requestOptions;

  /** Requests whose reply is the group's whole new member list. */
  async function changeMembers(convId: string, request: () => Promise<MembersResponse>): Promise<void> {
    await settle(request, {
      apply: ({ members }) => store.dispatch({ type: 'MEMBERS_LOADED', convId, members }),
    });
  }

  /** Requests whose reply is the group's new record. */
  async function changeGroup(request: () => Promise<ConversationResponse>): Promise<void> {
    await settle(request, {
      apply: ({ conversation }) => store.dispatch({ type: 'CONV_UPSERT', conversation }),
    });
  }

  async function leave(convId: string, userId: string): Promise<void> {
    // The conversation goes only once the server agrees that I left.
    await settle(() => apiRemoveMember(convId, userId, options), {
      apply: () => store.dispatch({ type: 'CONV_REMOVED', convId }),
    });
  }

  async function removeOther(convId: string, userId: string): Promise<void> {
    const before = store.getState().members[convId];
    if (before?.some((member) => member.id === userId)) {
      const members = before.filter((member) => member.id !== userId);
      store.dispatch({ type: 'MEMBERS_LOADED', convId, members });
    }
    await settle(() => apiRemoveMember(convId, userId, options), {
      undo: () => {
        // A list dropped meanwhile (a refresh) stays unloaded and is fetched again when shown.
        if (before && store.getState().members[convId]) {
          store.dispatch({ type: 'MEMBERS_LOADED', convId, members: [...before] });
        }
      },
    });
  }

  return {
    inviteMembers: (convId, userIds) => changeMembers(convId, () => apiInviteMembers(convId, [...userIds], options)),

    removeMember: (convId, userId) =>
      userId === store.getState().meId ? leave(convId, userId) : removeOther(convId, userId),

    async renameGroupConversation(convId, name) {
      const before = store.getState().conversations.get(convId);
      if (before && before.name !== name) store.dispatch({ type: 'CONV_UPSERT', conversation: { ...before, name } });
      await settle(() => apiRenameGroupConversation(convId, name, options), {
        apply: ({ conversation }) => store.dispatch({ type: 'CONV_UPSERT', conversation }),
        undo: () => {
          // A group removed meanwhile is not brought back.
          if (before && store.getState().conversations.get(convId)) {
            store.dispatch({ type: 'CONV_UPSERT', conversation: before });
          }
        },
      });
    },

    setGroupAdmin: (convId, userId) => changeMembers(convId, () => apiSetGroupAdmin(convId, userId, options)),
    removeGroupAdmin: (convId, userId) => changeMembers(convId, () => apiRemoveGroupAdmin(convId, userId, options)),

    async transferOwner(convId, userId) {
      await settle(() => apiTransferOwner(convId, userId, options), {
        apply: ({ conversation }) => {
          store.dispatch({ type: 'CONV_UPSERT', conversation });
          // An unloaded list stays unloaded: it is fetched whole when a view asks for it.
          const held = store.getState().members[convId];
          if (held) store.dispatch({ type: 'MEMBERS_LOADED', convId, members: withNewOwner(held, userId) });
        },
      });
    },

    async dissolveGroup(convId) {
      await settle(() => apiDissolveGroup(convId, options), {
        apply: () => store.dispatch({ type: 'CONV_REMOVED', convId }),
      });
    },

    setGroupAnnouncement: (convId, text) => changeGroup(() => apiSetGroupAnnouncement(convId, text, options)),
    setGroupAvatar: (convId, uploadId) => changeGroup(() => apiSetGroupAvatar(convId, uploadId, options)),
    setGroupSearchable: (convId, on) =>
      setFlag(convId, 'searchable', on, () => apiSetGroupSearchable(convId, on, options)),
    setMuteAll: (convId, on) => setFlag(convId, 'muteAll', on, () => apiSetMuteAll(convId, on, options)),
    muteMember: (convId, userId, durationSec) =>
      changeMembers(convId, () => apiMuteMember(convId, userId, durationSec, options)),
    unmuteMember: (convId, userId) => changeMembers(convId, () => apiUnmuteMember(convId, userId, options)),
  };
}
