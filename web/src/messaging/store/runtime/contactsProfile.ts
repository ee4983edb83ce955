// My own signature and name: shown at once on my record, sent cleaned, and on a refusal only
// the changed field of my current record goes back (a concurrent update of the rest survives).

import { apiSetName, apiSetSignature, type User } from '../../api';
import type { ContactActions } from '../actionTypes';
import { cleanProfileText } from '../rules/profileText';
import type { StoreRuntime } from './runtime';
import type { Settle } from './settle';

type ProfileActions = Pick<ContactActions, 'setSignature' | 'setName'>;

export function createProfileActions(runtime: StoreRuntime, settle: Settle): ProfileActions {
  const { store } = runtime;
  const options = runtime.requestOptions;

  function myRecord(): User | null {
    const { meId, users } = store.getState();
    return meId === null ? null : (users[meId] ?? null);
  }

  function showOnMe<K extends 'signature' | 'name'>(key: K, value: User[K]): void {
    const me = myRecord();
    if (me && me[key] !== value) store.dispatch({ type: 'USERS_UPSERT', users: [{ ...me, [key]: value }] });
  }

  async function change<K extends 'signature' | 'name'>(
    key: K,
    old: User[K],
    shown: User[K],
    request: () => Promise<{ user: User }>,
  ): Promise<void> {
    showOnMe(key, shown);
    await settle(request, {
      apply: ({ user }) => store.dispatch({ type: 'USERS_UPSERT', users: [user] }),
      undo: () => showOnMe(key, old),
    });
  }

  return {
    async setSignature(text) {
      const me = myRecord();
      const cleaned = cleanProfileText(text);
      if (!me || (me.signature ?? '') === cleaned) return;
      await change('signature', me.signature, cleaned === '' ? null : cleaned, () => apiSetSignature(cleaned, options));
    },

    async setName(text) {
      const me = myRecord();
      const cleaned = cleanProfileText(text);
      if (!me || cleaned === '' || cleaned === me.name) return;
      await change('name', me.name, cleaned, () => apiSetName(cleaned, options));
    },
  };
}
