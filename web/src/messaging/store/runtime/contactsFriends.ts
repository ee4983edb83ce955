// Users and friends: search, friend requests, remarks and removal.

import {
  apiAcceptFriendRequest,
  apiDeclineFriendRequest,
  apiRemoveFriend,
  apiSearchUsers,
  apiSendFriendRequest,
  apiSetFriendRemark,
} from '../../api';
import type { ContactActions } from '../actionTypes';
import type { StoreRuntime } from './runtime';
import { isNotFound, type Settle } from './settle';

type FriendActions = Pick<
  ContactActions,
  'searchUsers' | 'sendFriendRequest' | 'acceptRequest' | 'declineRequest' | 'setFriendRemark' | 'removeFriend'
>;

export function createFriendActions(runtime: StoreRuntime, settle: Settle): FriendActions {
  const { store } = runtime;
  const options = runtime.requestOptions;

  return {
    async searchUsers(query) {
      const { users } = await settle(() => apiSearchUsers(query, options), {
        apply: (reply) => store.dispatch({ type: 'USERS_UPSERT', users: reply.users }),
      });
      return users;
    },

    sendFriendRequest: (userId, message) =>
      settle(() => apiSendFriendRequest(userId, message, options), {
        apply(reply) {
          // The other user had already asked me: we are friends at once.
          if (reply.accepted === true) {
            store.dispatch({ type: 'FRIEND_ADDED', friend: reply.friend, conversation: reply.conversation });
          } else {
            store.dispatch({ type: 'REQUEST_OUT', request: reply.request });
          }
        },
      }),

    async acceptRequest(requestId) {
      await settle(() => apiAcceptFriendRequest(requestId, options), {
        apply({ friend, conversation }) {
          store.dispatch({ type: 'REQUEST_REMOVE', requestId, box: 'incoming' });
          store.dispatch({ type: 'FRIEND_ADDED', friend, conversation });
        },
      });
    },

    async declineRequest(requestId) {
      await settle(() => apiDeclineFriendRequest(requestId, options), {
        apply: () => store.dispatch({ type: 'REQUEST_REMOVE', requestId, box: 'incoming' }),
      });
    },

    async setFriendRemark(friendId, remark) {
      const trimmed = remark.trim();
      const old = store.getState().remarks[friendId] ?? null;
      store.dispatch({ type: 'REMARK_SET', friendId, remark: trimmed === '' ? null : trimmed });
      await settle(() => apiSetFriendRemark(friendId, trimmed, options), {
        undo: () => store.dispatch({ type: 'REMARK_SET', friendId, remark: old }),
      });
    },

    async removeFriend(friendId) {
      // A friend the server no longer has is removed all the same.
      const removeOnServer = () =>
        apiRemoveFriend(friendId, options).catch((error: unknown) => {
          if (!isNotFound(error)) throw error;
        });
      await settle(removeOnServer, { apply: () => store.dispatch({ type: 'FRIEND_REMOVED', friendId }) });
    },
  };
}
