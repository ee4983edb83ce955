// Handling the join requests of my groups. A request already handled elsewhere (404) leaves
// the lists at once all the same, and the view still shows the error.

import { apiApproveJoinRequest, apiDeclineJoinRequest } from '../../api';
import type { ContactActions } from '../actionTypes';
import type { StoreRuntime } from './runtime';
import { isNotFound, type Settle } from './settle';

type JoinRequestActions = Pick<ContactActions, 'approveJoinRequest' | 'declineJoinRequest'>;

export function createJoinRequestActions(runtime: StoreRuntime, settle: Settle): JoinRequestActions {
  const { store } = runtime;
  const options = runtime.requestOptions;

  const removeLocally = (convId: string, requestId: string) =>
    store.dispatch({ type: 'JOIN_REQUEST_REMOVE', convId, requestId });

  const removeWhenGone = (convId: string, requestId: string) => (error: unknown) => {
    if (isNotFound(error)) removeLocally(convId, requestId);
  };

  return {
    async approveJoinRequest(convId, requestId) {
      await settle(() => apiApproveJoinRequest(convId, requestId, options), {
        apply: ({ members }) => {
          removeLocally(convId, requestId);
          store.dispatch({ type: 'MEMBERS_LOADED', convId, members });
        },
        undo: removeWhenGone(convId, requestId),
      });
    },

    async declineJoinRequest(convId, requestId) {
      await settle(() => apiDeclineJoinRequest(convId, requestId, options), {
        apply: () => removeLocally(convId, requestId),
        undo: removeWhenGone(convId, requestId),
      });
    },
  };
}
