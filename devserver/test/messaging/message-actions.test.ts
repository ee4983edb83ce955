import { describe, expect, it } from 'vitest';
import { useDevServer } from '../harness.js';
import { clientFor, expectError, nextOfType, settledTypes } from './client.js';

describe('message actions', { timeout: 30_000 }, () => {
  const harness = useDevServer({ testMode: true });
  const as = (userId: string) => clientFor(harness.server, userId);

  it('adds and removes a many-code-point reaction by one path segment, sending the whole list', async () => {
    const [lin, chen] = await Promise.all(['u_lin', 'u_chen'].map(as));
    const chenSocket = await chen.socket();
    const { message } = await lin.ok('POST', '/api/conversations/c_team/messages', { text: '发布了' });
    const family = '👨‍👩‍👧';
    const path = `/api/conversations/c_team/messages/${message.id}/reactions/${encodeURIComponent(family)}`;
    await lin.ok('PUT', path);
    await chen.ok('PUT', path);
    await chen.ok('PUT', path);
    const events = [await nextOfType(chenSocket, 'message.reaction'), await nextOfType(chenSocket, 'message.reaction')];
    expect(events.map((event) => event.reactions)).toEqual([[{ emoji: family, count: 1, userIds: ['u_lin'] }], [{ emoji: family, count: 2, userIds: ['u_lin', 'u_chen'] }]]);
    await lin.ok('DELETE', path);
    await chen.ok('DELETE', path);
    expect((await nextOfType(chenSocket, 'message.reaction')).reactions).toEqual([{ emoji: family, count: 1, userIds: ['u_chen'] }]);
    expect(await nextOfType(chenSocket, 'message.reaction')).toEqual({ type: 'message.reaction', conversationId: 'c_team', messageId: message.id, reactions: [] });
    expect((await settledTypes(chenSocket)).filter((type) => type === 'message.reaction')).toHaveLength(4);
  });

  it('pins, lists and unpins with events to every member', async () => {
    const [lin, zhou] = await Promise.all(['u_lin', 'u_zhou'].map(as));
    const zhouSocket = await zhou.socket();
    const { message } = await zhou.ok('POST', '/api/conversations/c_team/messages', { text: '重要' });
    const pinned = (await lin.ok('POST', `/api/conversations/c_team/messages/${message.id}/pin`)).message;
    expect(pinned.pinned).toEqual({ by: 'u_lin', at: expect.any(String) });
    expect((await nextOfType(zhouSocket, 'message.pinned')).message.id).toBe(message.id);
    const { messages } = await zhou.ok('GET', '/api/conversations/c_team/pins');
    expect(messages.map((entry: any) => entry.id)).toEqual([message.id, 'c_team_m2']);
    await zhou.ok('DELETE', `/api/conversations/c_team/messages/${message.id}/pin`);
    expect(await nextOfType(zhouSocket, 'message.unpinned')).toEqual({ type: 'message.unpinned', conversationId: 'c_team', messageId: message.id });
    expectError(await lin.call('POST', '/api/conversations/c_team/messages/nope/pin'), 404, 'NOT_FOUND');
  });

  it('recalls only my own recent message, with message.updated to everyone', async () => {
    const [lin, chen] = await Promise.all(['u_lin', 'u_chen'].map(as));
    const chenSocket = await chen.socket();
    const { message } = await lin.ok('POST', '/api/conversations/c_lin_chen/messages', { text: '发错了' });
    expectError(await chen.call('POST', `/api/conversations/c_lin_chen/messages/${message.id}/recall`), 403, 'FORBIDDEN');
    expectError(await lin.call('POST', '/api/conversations/c_lin_chen/messages/c_lin_chen_m1/recall'), 403, 'RECALL_EXPIRED');
    const recalled = (await lin.ok('POST', `/api/conversations/c_lin_chen/messages/${message.id}/recall`)).message;
    expect(recalled).toMatchObject({ id: message.id, recalled: true, text: '' });
    const updated = await nextOfType(chenSocket, 'message.updated');
    expect(updated).toMatchObject({ conversationId: 'c_lin_chen', message: { id: message.id, recalled: true } });
    const upsert = await nextOfType(chenSocket, 'conversation.upsert');
    expect(upsert.conversation.lastMessage.text).toBe('撤回了一条消息');
    expect((await lin.ok('POST', `/api/conversations/c_lin_chen/messages/${message.id}/recall`)).message.recalled).toBe(true);
    expectError(await lin.call('PUT', `/api/conversations/c_lin_chen/messages/${message.id}/reactions/%F0%9F%91%8D`), 400, 'MESSAGE_RECALLED');
  });

  it('forwards a message once per clientId, as my own message in the target', async () => {
    const lin = await as('u_lin');
    const zhouSocket = await (await as('u_zhou')).socket();
    const body = { sourceConversationId: 'c_lin_chen', messageId: 'c_lin_chen_m6', clientId: 'fw-1' };
    const first = await lin.ok('POST', '/api/conversations/c_lin_zhou/messages/forward', body);
    const again = await lin.ok('POST', '/api/conversations/c_lin_zhou/messages/forward', body);
    expect(again.message.id).toBe(first.message.id);
    expect(first.message).toMatchObject({ senderId: 'u_lin', conversationId: 'c_lin_zhou', type: 'image', image: { width: 320, height: 200 } });
    expect((await nextOfType(zhouSocket, 'message.new')).message.id).toBe(first.message.id);
    expect((await settledTypes(zhouSocket)).filter((type) => type === 'message.new')).toHaveLength(1);
    const system = { sourceConversationId: 'c_team', messageId: 'c_team_m1', clientId: 'fw-2' };
    expectError(await lin.call('POST', '/api/conversations/c_lin_zhou/messages/forward', system), 400, 'CANNOT_FORWARD');
    const foreign = { sourceConversationId: 'c_nobody', messageId: 'x', clientId: 'fw-3' };
    expectError(await lin.call('POST', '/api/conversations/c_lin_zhou/messages/forward', foreign), 404, 'NOT_FOUND');
  });

  it('merges messages into one chat record, refusing records inside', async () => {
    const lin = await as('u_lin');
    const linSocket = await lin.socket();
    const body = { sourceConversationId: 'c_team', messageIds: ['c_team_m3', 'c_team_m2'], clientId: 'mf-1' };
    await lin.ok('POST', '/api/conversations/c_lin_zhou/messages/merge-forward', body);
    const event = await nextOfType(linSocket, 'message.new');
    expect(event.clientId).toBe('mf-1');
    expect(event.message).toMatchObject({ type: 'record', text: '[聊天记录]' });
    expect(event.message.record).toEqual({
      title: '产品小分队的聊天记录',
      preview: ['林晓雨: 大家好，这个群用来同步桌面客户端的进度。', '周梦琪: 收到！本周先把深色主题做完。'],
      items: [
        { type: 'text', text: '大家好，这个群用来同步桌面客户端的进度。', senderName: '林晓雨', createdAt: '2025-03-02T09:01:00.000Z' },
        { type: 'text', text: '收到！本周先把深色主题做完。', senderName: '周梦琪', createdAt: '2025-03-02T09:02:00.000Z' },
      ],
    });
    const withRecord = { sourceConversationId: 'c_lin_chen', messageIds: ['c_lin_chen_m11', 'c_lin_chen_m1'], clientId: 'mf-2' };
    expectError(await lin.call('POST', '/api/conversations/c_lin_zhou/messages/merge-forward', withRecord), 400, 'CANNOT_MERGE');
  });

  it('searches my messages by text, with spaces and an ampersand intact', async () => {
    const [lin, chen] = await Promise.all(['u_lin', 'u_chen'].map(as));
    await lin.ok('POST', '/api/conversations/c_team/messages', { text: 'R&D 周报 第一版' });
    await lin.ok('POST', '/api/conversations/c_lin_zhou/messages', { text: 'r&d 周报 第二版' });
    const q = encodeURIComponent('R&D 周报');
    const all = await lin.ok('GET', `/api/messages/search?q=${q}&limit=5`);
    expect(all.messages.map((message: any) => message.text)).toEqual(['r&d 周报 第二版', 'R&D 周报 第一版']);
    const inChat = await lin.ok('GET', `/api/conversations/c_team/messages/search?q=${q}&limit=20`);
    expect(inChat).toMatchObject({ messages: [{ text: 'R&D 周报 第一版' }], hasMore: false });
    expect((await chen.ok('GET', `/api/messages/search?q=${q}`)).messages).toHaveLength(1);
    const paged = await lin.ok('GET', `/api/messages/search?q=${q}&limit=1`);
    expect(paged.messages).toHaveLength(1);
  });
});
