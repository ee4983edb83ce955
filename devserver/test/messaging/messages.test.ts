import { describe, expect, it } from 'vitest';
import { useDevServer } from '../harness.js';
import { clientFor, expectError, nextOfType, settledTypes } from './client.js';

describe('conversations and messages', { timeout: 30_000 }, () => {
  const harness = useDevServer({ testMode: true });
  const as = (userId: string) => clientFor(harness.server, userId);

  it('lists my conversations with the server-computed unread counts and previews', async () => {
    const lin = await as('u_lin');
    const { conversations } = await lin.ok('GET', '/api/conversations');
    const byId = Object.fromEntries(conversations.map((conversation: any) => [conversation.id, conversation]));
    expect(Object.keys(byId).sort()).toEqual(['c_lin_chen', 'c_lin_zhou', 'c_team']);
    expect(byId.c_lin_zhou).toMatchObject({ type: 'p2p', unread: 0, myLastReadSeq: 2, peerLastReadSeq: 2, peer: { id: 'u_zhou' }, pinned: false, muted: false });
    expect(byId.c_lin_zhou.lastMessage).toEqual({ text: '太好了，明天评审的时候一起看。', at: expect.any(String), senderId: 'u_lin' });
    expect(byId.c_team).toMatchObject({ type: 'group', name: '产品小分队', unread: 2, memberCount: 3, ownerId: 'u_lin', joinCode: expect.stringMatching(/^\d{9}$/) });
    expect(byId.c_lin_chen.unread).toBe(1);
  });

  it('pages a conversation from the newest end, before, after and around a seq', async () => {
    const lin = await as('u_lin');
    const { conversation } = await lin.ok('POST', '/api/conversations/with/u_zhou');
    // c_lin_zhou holds seqs 1-2; add 3-12.
    for (let index = 3; index <= 12; index++) await lin.ok('POST', `/api/conversations/${conversation.id}/messages`, { text: `第 ${index} 条`, clientId: `c${index}` });
    const page = async (query: string) => {
      const reply = await lin.ok('GET', `/api/conversations/c_lin_zhou/messages${query}`);
      return { seqs: reply.messages.map((message: any) => message.seq), hasMore: reply.hasMore, before: reply.hasMoreBefore, after: reply.hasMoreAfter };
    };
    const cases: [string, unknown][] = [
      ['?limit=4', { seqs: [9, 10, 11, 12], hasMore: true, before: undefined, after: undefined }],
      ['', { seqs: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], hasMore: false, before: undefined, after: undefined }],
      ['?before=5&limit=3', { seqs: [2, 3, 4], hasMore: true, before: undefined, after: undefined }],
      ['?before=4&limit=3', { seqs: [1, 2, 3], hasMore: false, before: undefined, after: undefined }],
      ['?after=2&limit=3', { seqs: [3, 4, 5], hasMore: true, before: true, after: true }],
      ['?after=9&limit=3', { seqs: [10, 11, 12], hasMore: true, before: true, after: false }],
      ['?after=0&limit=20', { seqs: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12], hasMore: false, before: false, after: false }],
      ['?around=6&limit=4', { seqs: [4, 5, 6, 7], hasMore: true, before: true, after: true }],
      ['?around=2&limit=6', { seqs: [1, 2, 3, 4, 5, 6], hasMore: false, before: false, after: true }],
      ['?around=12&limit=4', { seqs: [10, 11, 12], hasMore: true, before: true, after: false }],
      // One position key is used: around wins over before.
      ['?around=6&before=3&limit=2', { seqs: [5, 6], hasMore: true, before: true, after: true }],
    ];
    for (const [query, expected] of cases) expect({ query, ...(await page(query)) }).toEqual({ query, ...(expected as object) });
    expectError(await lin.call('GET', '/api/conversations/c_lin_zhou/messages?before=x'), 400, 'INVALID_QUERY');
    expectError(await lin.call('GET', '/api/conversations/c_lin_zhou/messages?limit=0'), 400, 'INVALID_QUERY');
  });

  it('sends a message to every member, with the clientId only on the sender’s own sockets', async () => {
    const lin = await as('u_lin');
    const chen = await as('u_chen');
    const [linOther, chenSocket, zhouSocket] = [await lin.socket(), await chen.socket(), await (await as('u_zhou')).socket()];
    const unreadBefore = (await chen.ok('GET', '/api/conversations')).conversations.find((conversation: any) => conversation.id === 'c_lin_chen').unread;
    const { message } = await lin.ok('POST', '/api/conversations/c_lin_chen/messages', { text: '下午开会', clientId: 'uuid-1' });
    expect(message).toMatchObject({ seq: 14, senderId: 'u_lin', type: 'text', text: '下午开会', clientId: 'uuid-1', recalled: false, reactions: [], pinned: null });
    expect(message.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

    const mine = await nextOfType(linOther, 'message.new');
    expect(mine).toMatchObject({ clientId: 'uuid-1', message: { id: message.id, clientId: 'uuid-1' }, conversation: { id: 'c_lin_chen', unread: 0, myLastReadSeq: 14 } });
    const theirs = await nextOfType(chenSocket, 'message.new');
    expect(theirs.clientId).toBeUndefined();
    expect(theirs.message.clientId).toBeUndefined();
    expect(theirs.conversation).toMatchObject({ id: 'c_lin_chen', unread: unreadBefore + 1, lastMessage: { text: '下午开会', senderId: 'u_lin' } });
    expect(await settledTypes(zhouSocket)).not.toContain('message.new');
  });

  it('answers a resent clientId with the first copy and no second message or event', async () => {
    const lin = await as('u_lin');
    const chenSocket = await (await as('u_chen')).socket();
    const first = await lin.ok('POST', '/api/conversations/c_lin_chen/messages', { text: '只发一次', clientId: 'same' });
    const again = await lin.ok('POST', '/api/conversations/c_lin_chen/messages', { text: '只发一次', clientId: 'same' });
    expect(again.message).toEqual(first.message);
    const { messages } = await lin.ok('GET', '/api/conversations/c_lin_chen/messages');
    expect(messages.filter((message: any) => message.text === '只发一次')).toHaveLength(1);
    expect((await nextOfType(chenSocket, 'message.new')).message.id).toBe(first.message.id);
    expect((await settledTypes(chenSocket)).filter((type) => type === 'message.new')).toHaveLength(1);
  });

  it('delivers a burst of messages to the other side in seq order', async () => {
    const chen = await as('u_chen');
    const linSocket = await (await as('u_lin')).socket();
    const sent = await Promise.all(Array.from({ length: 8 }, (_, index) => chen.ok('POST', '/api/conversations/c_lin_chen/messages', { text: `#${index}` })));
    const seqs: number[] = [];
    for (let index = 0; index < 8; index++) seqs.push((await nextOfType(linSocket, 'message.new')).message.seq);
    expect(seqs).toEqual([...seqs].sort((a, b) => a - b));
    expect(new Set(sent.map((reply) => reply.message.seq)).size).toBe(8);
  });

  it('quotes a message, and refuses a quote of a recalled one with INVALID_REPLY', async () => {
    const lin = await as('u_lin');
    const { message: quoted } = await lin.ok('POST', '/api/conversations/c_team/messages', { text: '原话' });
    const { message: reply } = await lin.ok('POST', '/api/conversations/c_team/messages', { text: '回复', replyToId: quoted.id, mentions: ['u_chen', 'u_nobody'] });
    expect(reply.replyTo).toEqual({ id: quoted.id, senderId: 'u_lin', type: 'text', text: '原话', recalled: false });
    expect(reply.mentions).toEqual(['u_chen']);
    const chen = await as('u_chen');
    const team = (await chen.ok('GET', '/api/conversations')).conversations.find((conversation: any) => conversation.id === 'c_team');
    expect(team.mentioned).toBe(true);

    await lin.ok('POST', `/api/conversations/c_team/messages/${quoted.id}/recall`);
    expectError(await lin.call('POST', '/api/conversations/c_team/messages', { text: '再回复', replyToId: quoted.id }), 400, 'INVALID_REPLY');
    const { messages } = await lin.ok('GET', '/api/conversations/c_team/messages');
    expect(messages.find((message: any) => message.id === reply.id).replyTo).toEqual({ id: quoted.id, senderId: 'u_lin', type: 'text', text: '', recalled: true });
  });

  it('refuses bad sends with the error body', async () => {
    const lin = await as('u_lin');
    const cases: [unknown, number, string][] = [
      [{ text: '   ' }, 400, 'EMPTY_MESSAGE'],
      [{ type: 'sticker', uploadId: 'x' }, 400, 'INVALID_TYPE'],
      [{ type: 'image', uploadId: 'up_missing' }, 400, 'INVALID_UPLOAD'],
      [{ type: 'card', cardUserId: 'u_missing' }, 400, 'INVALID_CARD'],
      [{ type: 'voice', uploadId: 'up_missing', durationSec: 3 }, 400, 'INVALID_UPLOAD'],
    ];
    for (const [body, status, code] of cases) expectError(await lin.call('POST', '/api/conversations/c_team/messages', body), status, code);
    expectError(await lin.call('GET', '/api/conversations/c_nope/messages'), 404, 'NOT_FOUND');
    const chen = await as('u_chen');
    expectError(await chen.call('GET', '/api/conversations/c_lin_zhou/messages'), 404, 'NOT_FOUND');
    expectError(await (await fetch(`${harness.server.messagingUrl}/api/conversations`)).json().then((json) => ({ status: 401, json })), 401, 'UNAUTHORIZED');
  });

  it('sends a contact card with the shown handle', async () => {
    const lin = await as('u_lin');
    const { message } = await lin.ok('POST', '/api/conversations/c_lin_chen/messages', { type: 'card', cardUserId: 'u_zhou', clientId: 'card-1' });
    expect(message).toMatchObject({ type: 'card', text: '[名片] 周梦琪', card: { userId: 'u_zhou', name: '周梦琪', username: 'ZhouMengqi', avatarColor: '#e0588a' } });
  });

  it('marks read up to a seq, tells the other members, and never goes backwards', async () => {
    const lin = await as('u_lin');
    const zhouSocket = await (await as('u_zhou')).socket();
    await lin.ok('POST', '/api/conversations/c_team/read', { seq: 99 });
    expect(await nextOfType(zhouSocket, 'conversation.read')).toEqual({ type: 'conversation.read', conversationId: 'c_team', userId: 'u_lin', seq: 4 });
    await lin.ok('POST', '/api/conversations/c_team/read', { seq: 1 });
    const view = (await lin.ok('GET', '/api/conversations')).conversations.find((conversation: any) => conversation.id === 'c_team');
    expect(view).toMatchObject({ unread: 0, myLastReadSeq: 4 });
    expect((await settledTypes(zhouSocket)).filter((type) => type === 'conversation.read')).toHaveLength(1);
    expectError(await lin.call('POST', '/api/conversations/c_team/read', { seq: -1 }), 400, 'INVALID_REQUEST');
  });

  it('tells the other members that I type, and not me', async () => {
    const lin = await as('u_lin');
    const linSocket = await lin.socket();
    const chenSocket = await (await as('u_chen')).socket();
    await lin.ok('POST', '/api/conversations/c_team/typing');
    expect(await nextOfType(chenSocket, 'typing')).toEqual({ type: 'typing', conversationId: 'c_team', userId: 'u_lin' });
    expect(await settledTypes(linSocket)).not.toContain('typing');
  });

  it('pins and mutes a conversation for me only', async () => {
    const lin = await as('u_lin');
    const linSocket = await lin.socket();
    expect((await lin.ok('PUT', '/api/conversations/c_team/pin')).conversation.pinned).toBe(true);
    expect((await lin.ok('PUT', '/api/conversations/c_team/mute')).conversation.muted).toBe(true);
    expect((await nextOfType(linSocket, 'conversation.upsert')).conversation.pinned).toBe(true);
    const chen = await as('u_chen');
    expect((await chen.ok('GET', '/api/conversations')).conversations.find((conversation: any) => conversation.id === 'c_team')).toMatchObject({ pinned: false, muted: false });
    expect((await lin.ok('DELETE', '/api/conversations/c_team/pin')).conversation.pinned).toBe(false);
    expect((await lin.ok('DELETE', '/api/conversations/c_team/mute')).conversation.muted).toBe(false);
  });

  it('opens a one-to-one conversation once, with anyone who exists', async () => {
    const chen = await as('u_chen');
    const first = await chen.ok('POST', '/api/conversations/with/u_zhou');
    const second = await chen.ok('POST', '/api/conversations/with/u_zhou');
    expect(first.conversation.id).toBe(second.conversation.id);
    expect(first.conversation).toMatchObject({ type: 'p2p', peer: { id: 'u_zhou' }, lastMessage: null, unread: 0 });
    expectError(await chen.call('POST', '/api/conversations/with/u_nobody'), 404, 'NOT_FOUND');
    expectError(await chen.call('POST', '/api/conversations/with/u_chen'), 400, 'INVALID_REQUEST');
  });
});
