import { describe, expect, it } from 'vitest';
import { conv, request, user } from '../fixtures.test-support';
import { failure } from './fakes.test-support';
import { errorOf, signedInContacts, useContactFakes } from './contactFakes.test-support';

useContactFakes();

describe('friend requests and search', () => {
  it('a request to a user who had already asked me makes us friends at once', async () => {
    const { actions, fake, state } = await signedInContacts();
    const friend = user('u4');
    fake.route('POST /api/friends/requests', () => ({ accepted: true, friend, conversation: conv('c4', { peer: friend }) }));
    const reply = await actions.sendFriendRequest('u4', '你好');
    expect(reply.accepted).toBe(true);
    expect(state().friendIds).toContain('u4');
    expect(state().convOrder).toContain('c4');
    expect(state().incoming).toEqual([]);
    expect(fake.sent.at(-1)?.body).toEqual({ toUserId: 'u4', message: '你好' });
  });

  it('a filed request goes first into outgoing', async () => {
    const { actions, fake, state } = await signedInContacts();
    fake.route('POST /api/friends/requests', () => ({ request: request('r9', 'me', 'u5') }));
    await actions.sendFriendRequest('u5');
    expect(state().outgoing.map((r) => r.id)).toEqual(['r9']);
    expect(state().users.u5).toBeDefined();
  });

  it('accepting and declining take the request out of incoming', async () => {
    const accepted = await signedInContacts();
    accepted.fake.route('POST /api/friends/requests/r1/accept', () => ({ friend: user('u4'), conversation: conv('c4', { peer: user('u4') }) }));
    await accepted.actions.acceptRequest('r1');
    expect(accepted.state().incoming).toEqual([]);
    expect(accepted.state().friendIds).toEqual(['u2', 'u3', 'u4']);

    const declined = await signedInContacts();
    await declined.actions.declineRequest('r1');
    expect(declined.state().incoming).toEqual([]);
    expect(declined.state().friendIds).toEqual(['u2', 'u3']);
  });

  it('search hits are kept as users and returned with their relation', async () => {
    const { actions, fake, state } = await signedInContacts();
    const hit = user('u7', { relation: 'none' });
    fake.route('GET /api/users/search', () => ({ users: [hit] }));
    expect(await actions.searchUsers('小 明')).toEqual([hit]);
    expect(state().users.u7).toEqual(hit);
  });
});

describe('remarks and removal', () => {
  it.each([
    ['spaces around it are trimmed', '  王哥 ', { remark: '王哥' }, '王哥'],
    ['an empty remark removes it', '  ', { remark: '' }, undefined],
  ])('setFriendRemark: %s', async (_name, remark, body, shown) => {
    const { actions, fake, state } = await signedInContacts();
    await actions.setFriendRemark('u2', remark);
    expect(fake.sent.at(-1)).toMatchObject({ method: 'PUT', path: '/api/friends/u2/remark', body });
    expect(state().remarks.u2).toBe(shown);
  });

  it.each([
    ['u2', '老王'],
    ['u3', undefined],
  ])('a refused remark of %s puts the old one back', async (friendId, old) => {
    const { actions, fake, state } = await signedInContacts();
    fake.route(`PUT /api/friends/${friendId}/remark`, () => failure(500));
    await expect(actions.setFriendRemark(friendId, '新备注')).rejects.toMatchObject({ status: 500 });
    expect(state().remarks[friendId]).toBe(old);
  });

  it.each([
    ['removed', {}, null],
    ['already removed (404)', failure(404, 'NOT_FOUND'), null],
  ])('removeFriend %s: the friend is gone without an error', async (_name, reply, expected) => {
    const { actions, fake, state } = await signedInContacts();
    fake.route('DELETE /api/friends/u2', () => reply);
    expect(await errorOf(actions.removeFriend('u2'))).toBe(expected);
    expect(state().friendIds).toEqual(['u3']);
    expect(state().remarks.u2).toBeUndefined();
  });

  it('removeFriend refused otherwise keeps the friend and fails', async () => {
    const { actions, fake, state } = await signedInContacts();
    fake.route('DELETE /api/friends/u2', () => failure(403, 'FORBIDDEN', '不可删除'));
    await expect(actions.removeFriend('u2')).rejects.toMatchObject({ message: '不可删除' });
    expect(state().friendIds).toEqual(['u2', 'u3']);
  });
});
