// The block list. A block or unblock shows at once and raises `blocksGeneration` before and
// after its request; a list load keeps the value it raised, and a reply that finds the counter
// moved on is dropped, so a slow load never undoes a newer block or unblock.

import { apiBlockUser, apiGetBlocks, apiUnblockUser } from '../../api';
import type { ContactActions } from '../actionTypes';
import type { StoreRuntime } from './runtime';
import type { Settle } from './settle';

export type BlockActions = Pick<ContactActions, 'blockUser' | 'unblockUser' | 'loadBlocks'>;

export function createBlockActions(runtime: StoreRuntime, settle: Settle): BlockActions {
  const { store } = runtime;
  const options = runtime.requestOptions;

  async function setBlocked(userId: string, blocked: boolean, request: () => Promise<unknown>): Promise<void> {
    const changed = store.getState().blocks.includes(userId) !== blocked;
    runtime.blocksGeneration += 1;
    if (changed) store.dispatch({ type: 'BLOCK_SET', userId, blocked });
    try {
      await settle(request, {
        undo: () => {
          if (changed) store.dispatch({ type: 'BLOCK_SET', userId, blocked: !blocked });
        },
      });
    } finally {
      runtime.blocksGeneration += 1;
    }
  }

  return {
    blockUser: (userId) => setBlocked(userId, true, () => apiBlockUser(userId, options)),
    unblockUser: (userId) => setBlocked(userId, false, () => apiUnblockUser(userId, options)),
    async loadBlocks() {
      const generation = (runtime.blocksGeneration += 1);
      await settle(() => apiGetBlocks(options), {
        apply: ({ users }) => {
          if (generation === runtime.blocksGeneration) store.dispatch({ type: 'BLOCKS_LOADED', users });
        },
      });
    },
  };
}
