import { describe, expect, it } from 'vitest';
import { useDevServer } from '../harness.js';
import { clientFor, expectError, nextOfType } from './client.js';

describe('friends, tags and blocks', { timeout: 30_000 }, () => {
  const harness = useDevServer({ testMode: true });
  const as = (userId: string) => clientFor(harness.server, userId);

  it('accepts a friend request with events to both sides', async () => {
    const [chen, zhou] = await Promise.all(['u_chen', 'u_zhou'].map(as));
    const chenSocket = await chen.socket();
    const { incoming } = await zhou.ok('GET', '/api/friends/requests');
    const accepted = await zhou.ok('POST', `/api/friends/requests/${incoming[0].id}/accept`);
    expect(accepted).toMatchObject({ friend: { id: 'u_chen' }, conversation: { type: 'p2p', peer: { id: 'u_chen' } } });
    expect(await nextOfType(chenSocket, 'friend.request.handled')).toEqual({ type: 'friend.request.handled', requestId: incoming[0].id });
    const added = await nextOfType(chenSocket, 'friend.accepted');
    expect(added).toMatchObject({ friend: { id: 'u_zhou' }, conversation: { id: accepted.conversation.id, peer: { id: 'u_zhou' } } });
    expect((await chen.ok('GET', '/api/friends')).friends.map((friend: any) => friend.id)).toEqual(['u_lin', 'u_zhou']);
    expect((await chen.ok('GET', '/api/users/u_zhou')).user.relation).toBe('friend');
    expectError(await zhou.call('POST', `/api/friends/requests/${incoming[0].id}/accept`), 404, 'NOT_FOUND');
  });

  it('makes friends at once when the other had already asked', async () => {
    const zhou = await as('u_zhou');
    const reply = await zhou.ok('POST', '/api/friends/requests', { toUserId: 'u_chen' });
    expect(reply).toMatchObject({ accepted: true, friend: { id: 'u_chen' }, conversation: { type: 'p2p' } });
    expect((await zhou.ok('GET', '/api/friends/requests')).incoming).toEqual([]);
  });

  it('sends, declines and searches with relations', async () => {
    const [lin, chen, zhou] = await Promise.all(['u_lin', 'u_chen', 'u_zhou'].map(as));
    const zhouSocket = await zhou.socket();
    await zhou.ok('POST', `/api/friends/requests/${(await zhou.ok('GET', '/api/friends/requests')).incoming[0].id}/decline`);
    expect((await chen.ok('GET', '/api/users/search?q=zhou')).users).toMatchObject([{ id: 'u_zhou', relation: 'none' }]);
    const { request } = await chen.ok('POST', '/api/friends/requests', { toUserId: 'u_zhou', message: '' });
    expect(request.message).toBeUndefined();
    expect((await nextOfType(zhouSocket, 'friend.request')).request.id).toBe(request.id);
    expect((await zhou.ok('GET', '/api/users/search?q=%E9%99%88%E6%B5%A9')).users).toMatchObject([{ id: 'u_chen', relation: 'incoming' }]);
    expect((await chen.ok('GET', `/api/users/search?q=${encodeURIComponent('@example.com')}`)).users.map((user: any) => user.id).sort()).toEqual(['u_lin', 'u_zhou']);
    expect((await chen.ok('GET', '/api/users/search?q=ChenHaoran')).users.map((user: any) => user.id)).toEqual(['u_chen']);
    expect((await chen.ok('GET', '/api/users/search?q=chenhao')).users).toEqual([]);
    expectError(await lin.call('POST', '/api/friends/requests', { toUserId: 'u_chen' }), 409, 'ALREADY_FRIENDS');
    expectError(await lin.call('POST', '/api/friends/requests', { toUserId: 'u_lin' }), 400, 'INVALID_REQUEST');
    expectError(await lin.call('GET', '/api/users/u_nobody'), 404, 'NOT_FOUND');
  });

  it('removes a friend once and then answers 404', async () => {
    const lin = await as('u_lin');
    const chenSocket = await (await as('u_chen')).socket();
    await lin.ok('DELETE', '/api/friends/u_chen');
    expect(await nextOfType(chenSocket, 'friend.removed')).toEqual({ type: 'friend.removed', userId: 'u_lin' });
    expectError(await lin.call('DELETE', '/api/friends/u_chen'), 404, 'NOT_FOUND');
    expectError(await lin.call('PUT', '/api/friends/u_chen/remark', { remark: 'x' }), 404, 'NOT_FOUND');
  });

  it('sets and clears a remark', async () => {
    const lin = await as('u_lin');
    await lin.ok('PUT', '/api/friends/u_zhou/remark', { remark: '  梦琪  ' });
    expect((await lin.ok('GET', '/api/friends')).friends.find((friend: any) => friend.id === 'u_zhou').remark).toBe('梦琪');
    await lin.ok('PUT', '/api/friends/u_zhou/remark', { remark: '' });
    expect((await lin.ok('GET', '/api/friends')).friends.find((friend: any) => friend.id === 'u_zhou').remark).toBeUndefined();
  });

  it.each(['/api/friend-groups', '/api/conversation-groups'])('keeps %s ordered, renamed and assigned', async (base) => {
    const lin = await as('u_lin');
    const memberId = base === '/api/friend-groups' ? 'u_chen' : 'c_lin_zhou';
    const { groups: before } = await lin.ok('GET', base);
    const { group } = await lin.ok('POST', base, { name: '  新分组 ' });
    expect(group).toEqual({ id: group.id, name: '新分组', sortOrder: before.length + 1 });
    await lin.ok('PATCH', `${base}/${group.id}`, { sortOrder: 1 });
    expect((await lin.ok('PATCH', `${base}/${group.id}`, { name: '置顶' })).group).toEqual({ id: group.id, name: '置顶', sortOrder: 1 });
    const ordered = (await lin.ok('GET', base)).groups;
    expect(ordered.map((entry: any) => entry.sortOrder)).toEqual(ordered.map((_: unknown, index: number) => index + 1));
    expect(ordered[0].id).toBe(group.id);
    await lin.ok('PUT', `${base}/${group.id}/members/${memberId}`);
    await lin.ok('PUT', `${base}/${group.id}/members/${memberId}`);
    expect((await lin.ok('GET', base)).assignments[memberId]).toContain(group.id);
    await lin.ok('DELETE', `${base}/${group.id}/members/${memberId}`);
    expect((await lin.ok('GET', base)).assignments[memberId] ?? []).not.toContain(group.id);
    expectError(await lin.call('PUT', `${base}/${group.id}/members/nobody`), 404, 'NOT_FOUND');
    expectError(await lin.call('POST', base, { name: ' ' }), 400, 'INVALID_NAME');
    await lin.ok('DELETE', `${base}/${group.id}`);
    expect((await lin.ok('GET', base)).groups).toEqual(before);
    expectError(await lin.call('DELETE', `${base}/${group.id}`), 404, 'NOT_FOUND');
  });

  it('blocks a user, newest first, and refuses their one-to-one messages', async () => {
    const [lin, chen] = await Promise.all(['u_lin', 'u_chen'].map(as));
    await lin.ok('PUT', '/api/blocks/u_zhou');
    await lin.ok('PUT', '/api/blocks/u_chen');
    expect((await lin.ok('GET', '/api/blocks')).users.map((user: any) => user.id)).toEqual(['u_chen', 'u_zhou']);
    expectError(await chen.call('POST', '/api/conversations/c_lin_chen/messages', { text: '在吗' }), 403, 'BLOCKED');
    await chen.ok('POST', '/api/conversations/c_team/messages', { text: '群里照常' });
    await lin.ok('DELETE', '/api/blocks/u_chen');
    await chen.ok('POST', '/api/conversations/c_lin_chen/messages', { text: '在吗' });
    expectError(await lin.call('PUT', '/api/blocks/u_lin'), 400, 'INVALID_REQUEST');
  });

  it('tells contacts about profile changes and presence', async () => {
    const [lin, chen] = await Promise.all(['u_lin', 'u_chen'].map(as));
    const chenSocket = await chen.socket();
    const linSocket = await lin.socket();
    expect(await nextOfType(chenSocket, 'presence')).toEqual({ type: 'presence', userId: 'u_lin', online: true });
    const { user } = await lin.ok('PATCH', '/api/me', { signature: '  新签名 ' });
    expect(user.signature).toBe('新签名');
    expect((await nextOfType(chenSocket, 'user.updated')).user).toMatchObject({ id: 'u_lin', signature: '新签名' });
    expect((await lin.ok('PATCH', '/api/me', { signature: '' })).user.signature).toBeUndefined();
    expectError(await lin.call('PATCH', '/api/me', { name: '   ' }), 400, 'INVALID_NAME');
    await lin.ok('POST', '/api/me/avatar-updated');
    expect((await nextOfType(chenSocket, 'user.avatar-updated')).userId).toBe('u_lin');
    linSocket.close();
    expect(await nextOfType(chenSocket, 'presence')).toEqual({ type: 'presence', userId: 'u_lin', online: false });
  });
});
