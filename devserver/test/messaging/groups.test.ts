import { describe, expect, it } from 'vitest';
import { useDevServer } from '../harness.js';
import { clientFor, expectError, nextOfType } from './client.js';

// In the demo group c_team 林晓雨 is the owner, 周梦琪 an admin and 陈浩然 a member.
describe('groups', { timeout: 30_000 }, () => {
  const harness = useDevServer({ testMode: true });
  const as = (userId: string) => clientFor(harness.server, userId);

  it('creates a group, with a default name, for every member at once', async () => {
    const lin = await as('u_lin');
    const chenSocket = await (await as('u_chen')).socket();
    const { conversation } = await lin.ok('POST', '/api/conversations/group', { memberIds: ['u_chen', 'u_zhou'] });
    expect(conversation).toMatchObject({ type: 'group', name: '林晓雨、陈浩然、周梦琪', nameCustomized: false, memberCount: 3, ownerId: 'u_lin', searchable: false, muteAll: false });
    expect((await nextOfType(chenSocket, 'conversation.upsert')).conversation.id).toBe(conversation.id);
    const created = await nextOfType(chenSocket, 'message.new');
    expect(created.message).toMatchObject({ type: 'system', senderId: conversation.id, text: '林晓雨 邀请 陈浩然、周梦琪 加入了群聊' });
    const members = (await lin.ok('GET', `/api/conversations/${conversation.id}/members`)).members;
    expect(members.map((member: any) => [member.id, member.role, member.muteUntil])).toEqual([
      ['u_lin', 'owner', null],
      ['u_chen', 'member', null],
      ['u_zhou', 'member', null],
    ]);
    expectError(await lin.call('POST', '/api/conversations/group', { memberIds: [] }), 400, 'INVALID_REQUEST');
  });

  it('hands the group on when its owner leaves: the earliest admin first, else the earliest member', async () => {
    const [lin, zhou] = await Promise.all(['u_lin', 'u_zhou'].map(as));
    await lin.ok('DELETE', '/api/conversations/c_team/members/u_lin');
    const afterLin = (await zhou.ok('GET', '/api/conversations/c_team/members')).members;
    expect(afterLin.map((member: any) => [member.id, member.role])).toEqual([
      ['u_zhou', 'owner'],
      ['u_chen', 'member'],
    ]);
    await zhou.ok('DELETE', '/api/conversations/c_team/members/u_zhou');
    const chen = await as('u_chen');
    expect((await chen.ok('GET', '/api/conversations/c_team/members')).members).toEqual([expect.objectContaining({ id: 'u_chen', role: 'owner' })]);
    // The last member leaving takes the group with them.
    await chen.ok('DELETE', '/api/conversations/c_team/members/u_chen');
    expectError(await chen.call('GET', '/api/conversations/c_team/members'), 404, 'NOT_FOUND');
  });

  it('enforces roles on management', async () => {
    const [lin, chen, zhou] = await Promise.all(['u_lin', 'u_chen', 'u_zhou'].map(as));
    const cases: [typeof lin, string, string, unknown, number, string][] = [
      [chen, 'PATCH', '/api/conversations/c_team', { name: '新名字' }, 403, 'FORBIDDEN'],
      [chen, 'DELETE', '/api/conversations/c_team/members/u_zhou', undefined, 403, 'FORBIDDEN'],
      [zhou, 'DELETE', '/api/conversations/c_team/members/u_lin', undefined, 403, 'FORBIDDEN'],
      [zhou, 'DELETE', '/api/conversations/c_team', undefined, 403, 'FORBIDDEN'],
      [zhou, 'PUT', '/api/conversations/c_team/admins/u_chen', undefined, 403, 'FORBIDDEN'],
      [chen, 'PUT', '/api/conversations/c_team/mute-all', { on: true }, 403, 'FORBIDDEN'],
      [zhou, 'PUT', '/api/conversations/c_team/members/u_lin/mute', { durationSec: 60 }, 403, 'FORBIDDEN'],
      [chen, 'GET', '/api/conversations/c_team/join-requests', undefined, 403, 'FORBIDDEN'],
      [lin, 'PATCH', '/api/conversations/c_lin_chen', { name: 'x' }, 403, 'NOT_A_GROUP'],
      [lin, 'PUT', '/api/conversations/c_team/members/u_chen/mute', { durationSec: 0 }, 400, 'INVALID_REQUEST'],
      [lin, 'POST', '/api/conversations/c_team/transfer-owner', { toUserId: 'u_nobody' }, 400, 'INVALID_REQUEST'],
    ];
    for (const [client, method, path, body, status, code] of cases) {
      const reply = await client.call(method, path, body);
      expect({ who: client.userId, method, path, status: reply.status, code: reply.json?.error?.code }).toEqual({ who: client.userId, method, path, status, code });
    }
    // An admin manages plain members and the settings.
    expect((await zhou.ok('PATCH', '/api/conversations/c_team', { name: '客户端小组' })).conversation).toMatchObject({ name: '客户端小组', nameCustomized: true });
    const muted = (await zhou.ok('PUT', '/api/conversations/c_team/members/u_chen/mute', { durationSec: 600 })).members.find((member: any) => member.id === 'u_chen');
    expect(muted.muteUntil > new Date().toISOString()).toBe(true);
    expectError(await chen.call('POST', '/api/conversations/c_team/messages', { text: '我被禁言了吗' }), 403, 'MUTED');
    expect((await chen.ok('GET', '/api/conversations')).conversations.find((conversation: any) => conversation.id === 'c_team').myMuteUntil).toBe(muted.muteUntil);
    await zhou.ok('DELETE', '/api/conversations/c_team/members/u_chen/mute');
    await chen.ok('POST', '/api/conversations/c_team/messages', { text: '又能说话了' });
  });

  it('lets only the owner and admins speak while everyone is muted', async () => {
    const [lin, chen, zhou] = await Promise.all(['u_lin', 'u_chen', 'u_zhou'].map(as));
    const chenSocket = await chen.socket();
    expect((await lin.ok('PUT', '/api/conversations/c_team/mute-all', { on: true })).conversation.muteAll).toBe(true);
    expect((await nextOfType(chenSocket, 'conversation.upsert')).conversation.muteAll).toBe(true);
    expect((await nextOfType(chenSocket, 'message.new')).message.text).toBe('林晓雨 开启了全员禁言');
    expectError(await chen.call('POST', '/api/conversations/c_team/messages', { text: '嗨' }), 403, 'MUTED_ALL');
    await zhou.ok('POST', '/api/conversations/c_team/messages', { text: '管理员可以' });
    await lin.ok('PUT', '/api/conversations/c_team/mute-all', { on: false });
    await chen.ok('POST', '/api/conversations/c_team/messages', { text: '嗨' });
  });

  it('removes and leaves, telling the one who left by conversation.removed', async () => {
    const [lin, chen] = await Promise.all(['u_lin', 'u_chen'].map(as));
    const chenSocket = await chen.socket();
    const zhouSocket = await (await as('u_zhou')).socket();
    await lin.ok('DELETE', '/api/conversations/c_team/members/u_chen');
    expect(await nextOfType(chenSocket, 'conversation.removed')).toEqual({ type: 'conversation.removed', conversationId: 'c_team' });
    expect((await nextOfType(zhouSocket, 'conversation.upsert')).conversation.memberCount).toBe(2);
    expect((await nextOfType(zhouSocket, 'message.new')).message.text).toBe('林晓雨 将 陈浩然 移出了群聊');
    expectError(await chen.call('GET', '/api/conversations/c_team/messages'), 404, 'NOT_FOUND');
    const invited = await lin.ok('POST', '/api/conversations/c_team/members', { userIds: ['u_chen'] });
    expect(invited.members.map((member: any) => member.id)).toContain('u_chen');
    await chen.ok('DELETE', '/api/conversations/c_team/members/u_chen');
    expect((await nextOfType(zhouSocket, 'message.new')).message.text).toContain('邀请 陈浩然');
    expect((await nextOfType(zhouSocket, 'message.new')).message.text).toBe('陈浩然 退出了群聊');
  });

  it('transfers ownership and dissolves', async () => {
    const [lin, zhou] = await Promise.all(['u_lin', 'u_zhou'].map(as));
    const chenSocket = await (await as('u_chen')).socket();
    expect((await lin.ok('POST', '/api/conversations/c_team/transfer-owner', { toUserId: 'u_zhou' })).conversation.ownerId).toBe('u_zhou');
    const roles = (await lin.ok('GET', '/api/conversations/c_team/members')).members.map((member: any) => [member.id, member.role]);
    expect(roles).toEqual([
      ['u_zhou', 'owner'],
      ['u_lin', 'member'],
      ['u_chen', 'member'],
    ]);
    expectError(await lin.call('DELETE', '/api/conversations/c_team'), 403, 'FORBIDDEN');
    await zhou.ok('DELETE', '/api/conversations/c_team');
    expect(await nextOfType(chenSocket, 'conversation.removed')).toEqual({ type: 'conversation.removed', conversationId: 'c_team' });
    expect((await lin.ok('GET', '/api/conversations')).conversations.map((conversation: any) => conversation.id)).not.toContain('c_team');
  });

  it('changes the announcement, avatar and search visibility, which needs a set name', async () => {
    const lin = await as('u_lin');
    const { conversation } = await lin.ok('POST', '/api/conversations/group', { memberIds: ['u_chen'] });
    const path = `/api/conversations/${conversation.id}`;
    expectError(await lin.call('PUT', `${path}/searchable`, { on: true }), 400, 'NAME_NOT_SET');
    await lin.ok('PATCH', path, { name: '前端' });
    expect((await lin.ok('PUT', `${path}/searchable`, { on: true })).conversation.searchable).toBe(true);
    expect((await lin.ok('PUT', `${path}/announcement`, { text: ' 周五发版 ' })).conversation.announcement).toBe('周五发版');
    expectError(await lin.call('PUT', `${path}/avatar`, { uploadId: 'up_none' }), 400, 'INVALID_UPLOAD');
    expect((await lin.ok('PUT', `${path}/avatar`, { uploadId: null })).conversation.avatarUrl).toBeNull();
    const { groups } = await lin.ok('GET', `/api/conversations/search-groups?q=${encodeURIComponent('前')}`);
    expect(groups).toEqual([{ id: conversation.id, name: '前端', avatarColor: expect.any(String), avatarUrl: null, joinCode: conversation.joinCode, memberCount: 2 }]);
  });

  it('joins by code at once for a manager’s friend, else files a request the managers handle', async () => {
    const [chen, zhou, lin] = await Promise.all(['u_chen', 'u_zhou', 'u_lin'].map(as));
    // 陈浩然's group with 林晓雨: 周梦琪 is no friend of 陈浩然.
    const { conversation } = await chen.ok('POST', '/api/conversations/group', { memberIds: ['u_lin'], name: '前端交流' });
    const chenSocket = await chen.socket();
    const zhouJoins = await zhou.ok('POST', '/api/conversations/join-by-code', { code: conversation.joinCode, message: '想旁听' });
    expect(zhouJoins).toEqual({ joined: false, conversation: null });
    const filed = await nextOfType(chenSocket, 'conversation.join-request');
    expect(filed.request).toMatchObject({ conversationId: conversation.id, user: { id: 'u_zhou' }, message: '想旁听', conversation: { id: conversation.id, name: '前端交流' } });
    expect((await chen.ok('GET', '/api/conversations/join-requests')).requests.map((request: any) => request.id)).toEqual([filed.request.id]);
    expect((await lin.ok('GET', '/api/conversations/join-requests')).requests).toEqual([]);

    const approved = await chen.ok('POST', `/api/conversations/${conversation.id}/join-requests/${filed.request.id}/approve`);
    expect(approved.members.map((member: any) => member.id)).toEqual(['u_chen', 'u_lin', 'u_zhou']);
    expectError(await chen.call('POST', `/api/conversations/${conversation.id}/join-requests/${filed.request.id}/approve`), 404, 'NOT_FOUND');
    expectError(await chen.call('POST', `/api/conversations/${conversation.id}/join-requests/${filed.request.id}/decline`), 404, 'NOT_FOUND');

    // 陈浩然 is a friend of c_team's owner 林晓雨, so he joins at once.
    const team = (await lin.ok('GET', '/api/conversations')).conversations.find((entry: any) => entry.id === 'c_team');
    await lin.ok('DELETE', '/api/conversations/c_team/members/u_chen');
    const back = await chen.ok('POST', '/api/conversations/join-by-code', { code: team.joinCode });
    expect(back).toMatchObject({ joined: true, conversation: { id: 'c_team' } });
    expectError(await chen.call('POST', '/api/conversations/join-by-code', { code: '12345' }), 400, 'INVALID_CODE');
    expectError(await chen.call('POST', '/api/conversations/join-by-code', { code: '000000000' }), 404, 'NOT_FOUND');
  });
});
