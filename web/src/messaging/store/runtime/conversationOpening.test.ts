import { describe, expect, it } from 'vitest';
import { conv, user } from '../fixtures.test-support';
import { flush, group, signedInContacts, useContactFakes } from './contactFakes.test-support';

useContactFakes();

describe('opening and creating conversations', () => {
  it('openConversationWith puts the conversation in the list, opens it and answers its id', async () => {
    const { actions, fake, state } = await signedInContacts();
    fake.route('POST /api/conversations/with/u3', () => ({ conversation: conv('c3', { peer: user('u3') }) }));
    fake.route('GET /api/conversations/c3/messages', () => ({ messages: [], hasMore: false }));
    expect(await actions.openConversationWith('u3')).toBe('c3');
    await flush();
    expect(state().activeConversationId).toBe('c3');
    expect(state().loaded.c3).toBe(true);
  });

  it.each([
    ['  新群  ', { memberIds: ['u2', 'u3'], name: '新群' }],
    ['   ', { memberIds: ['u2', 'u3'] }],
  ])('createGroupConversation(%j) sends %j and opens the group', async (name, body) => {
    const { actions, fake, state } = await signedInContacts();
    fake.route('POST /api/conversations/group', () => ({ conversation: group({ id: 'g2' }) }));
    expect(await actions.createGroupConversation(name, ['u2', 'u3'])).toBe('g2');
    expect(fake.sent.find((s) => s.path === '/api/conversations/group')?.body).toEqual(body);
    expect(state().activeConversationId).toBe('g2');
  });

  it('joinGroupByCode opens the group when joined and changes nothing when a request was filed', async () => {
    const joined = await signedInContacts();
    joined.fake.route('POST /api/conversations/join-by-code', () => ({ joined: true, conversation: group({ id: 'g5' }) }));
    await joined.actions.joinGroupByCode('123456789');
    expect(joined.state().activeConversationId).toBe('g5');

    const filed = await signedInContacts();
    const before = filed.state();
    filed.fake.route('POST /api/conversations/join-by-code', () => ({ joined: false, conversation: group({ id: 'g6' }) }));
    const reply = await filed.actions.joinGroupByCode('123456789', '我是小明');
    expect(reply.joined).toBe(false);
    expect(filed.state()).toBe(before);
  });
});
