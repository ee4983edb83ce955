import { describe, expect, it } from 'vitest';
import type { Conversation } from '../../api';
import { conv, user } from '../fixtures.test-support';
import { failure } from './fakes.test-support';
import { group, signedInContacts, useContactFakes } from './contactFakes.test-support';

useContactFakes();

type Actions = Awaited<ReturnType<typeof signedInContacts>>['actions'];
type Flag = 'pinned' | 'muted' | 'searchable' | 'muteAll';

// action, conversation, flag, wanted value, request
const switches: Array<[string, string, Flag, boolean, string, (a: Actions) => Promise<void>]> = [
  ['pinConversation', 'c1', 'pinned', true, 'PUT /api/conversations/c1/pin', (a) => a.pinConversation('c1')],
  ['unpinConversation', 'c1', 'pinned', false, 'DELETE /api/conversations/c1/pin', (a) => a.unpinConversation('c1')],
  ['muteConversation', 'c1', 'muted', true, 'PUT /api/conversations/c1/mute', (a) => a.muteConversation('c1')],
  ['unmuteConversation', 'c1', 'muted', false, 'DELETE /api/conversations/c1/mute', (a) => a.unmuteConversation('c1')],
  ['setGroupSearchable', 'g1', 'searchable', false, 'PUT /api/conversations/g1/searchable', (a) => a.setGroupSearchable('g1', false)],
  ['setMuteAll', 'g1', 'muteAll', true, 'PUT /api/conversations/g1/mute-all', (a) => a.setMuteAll('g1', true)],
];

/** Starts from the opposite of the wanted value, so the switch changes something. */
async function prepared(convId: string, flag: Flag, wanted: boolean) {
  const s = await signedInContacts();
  const held = s.state().conversations.get(convId)!;
  s.store.dispatch({ type: 'CONV_UPSERT', conversation: { ...held, [flag]: !wanted } });
  return s;
}

describe('switches of a conversation record', () => {
  it.each(switches)('%s shows at once and takes the server record', async (_name, convId, flag, wanted, key, call) => {
    const { actions, fake, state } = await prepared(convId, flag, wanted);
    let during: unknown;
    const reply: Conversation = { ...state().conversations.get(convId)!, [flag]: wanted, unread: 7 };
    fake.route(key, () => ((during = state().conversations.get(convId)?.[flag]), { conversation: reply }));
    await call(actions);
    expect(during).toBe(wanted);
    expect(state().conversations.get(convId)).toEqual(reply);
  });

  it.each(switches)('a refused %s restores only that member of the current record', async (_name, convId, flag, wanted, key, call) => {
    const { actions, fake, state, store } = await prepared(convId, flag, wanted);
    fake.route(key, () => {
      // A live update of the same conversation while the request runs.
      const current = state().conversations.get(convId)!;
      store.dispatch({ type: 'CONV_UPSERT', conversation: { ...current, unread: 4 } });
      return failure(500, 'X', '设置失败');
    });
    await expect(call(actions)).rejects.toMatchObject({ message: '设置失败' });
    expect(state().conversations.get(convId)).toMatchObject({ [flag]: !wanted, unread: 4 });
  });

  it('a pin moves the conversation first at once and back on a refusal', async () => {
    const { actions, fake, state, store } = await signedInContacts();
    store.dispatch({ type: 'CONV_UPSERT', conversation: conv('c2', { peer: user('u3'), lastMessage: { text: '新', at: '2030-01-01T00:00:00.000Z', senderId: 'u3' } }) });
    store.dispatch({ type: 'CONV_UPSERT', conversation: group() });
    const before = [...state().convOrder];
    let during: readonly string[] = [];
    fake.route('PUT /api/conversations/c1/pin', () => ((during = [...state().convOrder]), failure(500)));
    await expect(actions.pinConversation('c1')).rejects.toMatchObject({ status: 500 });
    expect(during[0]).toBe('c1');
    expect(state().convOrder).toEqual(before);
  });
});
