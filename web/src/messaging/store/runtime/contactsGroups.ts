// Friend groups and conversation groups: create, rename, delete, assign and reorder. A reorder
// shows at once and sends one request per moved group, one after the other; when one fails the
// rest are not sent and the server's order is reloaded instead of undoing locally.

import {
  apiAddFriendToGroup,
  apiAssignConvToGroup,
  apiCreateConvGroup,
  apiCreateFriendGroup,
  apiDeleteConvGroup,
  apiDeleteFriendGroup,
  apiGetConvGroups,
  apiGetFriendGroups,
  apiRemoveFriendFromGroup,
  apiRenameConvGroup,
  apiRenameFriendGroup,
  apiSetConvGroupOrder,
  apiSetFriendGroupOrder,
  apiUnassignConvFromGroup,
  type RequestOptions,
} from '../../api';
import type { ChatAction } from '../actions';
import type { ContactActions } from '../actionTypes';
import { movedGroups } from '../rules/groups';
import type { ChatState } from '../state';
import type { StoreRuntime } from './runtime';
import { failWith, type Settle } from './settle';

type GroupActions = Pick<
  ContactActions,
  | 'createGroup'
  | 'renameGroup'
  | 'deleteGroup'
  | 'addToGroup'
  | 'removeFromGroup'
  | 'reorderGroups'
  | 'createConvGroup'
  | 'renameConvGroup'
  | 'deleteConvGroup'
  | 'assignConvToGroup'
  | 'unassignConvFromGroup'
  | 'reorderConvGroups'
>;

/** What a reorder of one family of groups needs. */
interface ReorderFamily {
  meta(state: ChatState): ChatState['groupMeta'] | ChatState['convGroupMeta'];
  reorder(order: string[]): ChatAction;
  send(groupId: string, sortOrder: number, options: RequestOptions): Promise<unknown>;
  /** The server's whole group list as a reducer action. */
  reload(options: RequestOptions): Promise<ChatAction>;
}

/** A reply that leaves a list out reads as an empty one, as on the first load. */
function listsOf<G>(reply: { groups?: G[]; assignments?: Record<string, string[]> }) {
  return { groups: reply.groups ?? [], assignments: reply.assignments ?? {} };
}

const friendFamily: ReorderFamily = {
  meta: (state) => state.groupMeta,
  reorder: (order) => ({ type: 'GROUPS_REORDER', order }),
  send: apiSetFriendGroupOrder,
  reload: async (options) => ({ type: 'GROUPS_LOADED', ...listsOf(await apiGetFriendGroups(options)) }),
};

const convFamily: ReorderFamily = {
  meta: (state) => state.convGroupMeta,
  reorder: (order) => ({ type: 'CONV_GROUPS_REORDER', order }),
  send: apiSetConvGroupOrder,
  reload: async (options) => ({ type: 'CONV_GROUPS_LOADED', ...listsOf(await apiGetConvGroups(options)) }),
};

export function createGroupActions(runtime: StoreRuntime, settle: Settle): GroupActions {
  const { store } = runtime;
  const options = runtime.requestOptions;
  const dispatch = (action: ChatAction) => store.dispatch(action);

  async function reorder(family: ReorderFamily, wanted: string[]): Promise<void> {
    const moved = movedGroups(family.meta(store.getState()), wanted);
    dispatch(family.reorder([...wanted]));
    const isCurrent = runtime.guard();
    try {
      for (const { id, sortOrder } of moved) await family.send(id, sortOrder, options);
    } catch (error) {
      // A failed reload leaves the shown order; the caller still gets the first error.
      const reloaded = await family.reload(options).catch(() => null);
      if (reloaded && isCurrent()) dispatch(reloaded);
      failWith(runtime, isCurrent, error);
    }
  }

  return {
    async createGroup(name) {
      await settle(() => apiCreateFriendGroup(name, options), {
        apply: ({ group }) => dispatch({ type: 'GROUP_UPSERT', group }),
      });
    },
    async renameGroup(groupId, name) {
      await settle(() => apiRenameFriendGroup(groupId, name, options), {
        apply: ({ group }) => dispatch({ type: 'GROUP_UPSERT', group }),
      });
    },
    async deleteGroup(groupId) {
      await settle(() => apiDeleteFriendGroup(groupId, options), {
        apply: () => dispatch({ type: 'GROUP_REMOVED', groupId }),
      });
    },
    async addToGroup(friendId, groupId) {
      await settle(() => apiAddFriendToGroup(friendId, groupId, options), {
        apply: () => dispatch({ type: 'FRIEND_GROUP_ADD', friendId, groupId }),
      });
    },
    async removeFromGroup(friendId, groupId) {
      await settle(() => apiRemoveFriendFromGroup(friendId, groupId, options), {
        apply: () => dispatch({ type: 'FRIEND_GROUP_REMOVE', friendId, groupId }),
      });
    },
    reorderGroups: (order) => reorder(friendFamily, order),

    async createConvGroup(name) {
      const { group } = await settle(() => apiCreateConvGroup(name, options), {
        apply: (reply) => dispatch({ type: 'CONV_GROUP_UPSERT', group: reply.group }),
      });
      return group;
    },
    async renameConvGroup(groupId, name) {
      await settle(() => apiRenameConvGroup(groupId, name, options), {
        apply: ({ group }) => dispatch({ type: 'CONV_GROUP_UPSERT', group }),
      });
    },
    async deleteConvGroup(groupId) {
      await settle(() => apiDeleteConvGroup(groupId, options), {
        apply: () => dispatch({ type: 'CONV_GROUP_REMOVED', groupId }),
      });
    },
    async assignConvToGroup(convId, groupId) {
      await settle(() => apiAssignConvToGroup(convId, groupId, options), {
        apply: () => dispatch({ type: 'CONV_GROUP_ASSIGN_ADD', convId, groupId }),
      });
    },
    async unassignConvFromGroup(convId, groupId) {
      await settle(() => apiUnassignConvFromGroup(convId, groupId, options), {
        apply: () => dispatch({ type: 'CONV_GROUP_ASSIGN_REMOVE', convId, groupId }),
      });
    },
    reorderConvGroups: (order) => reorder(convFamily, order),
  };
}
