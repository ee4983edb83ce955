import { describe, expect, it } from 'vitest';
import { generatedText } from '../src/generated-text.js';
import { control, useDevServer, type TestSocket } from './harness.js';
import { clientFor, nextOfType } from './messaging/client.js';

async function eventsOfType(socket: TestSocket, type: string, count: number): Promise<any[]> {
  const events = [];
  while (events.length < count) events.push(await nextOfType(socket, type));
  return events;
}

describe('the flood control', { timeout: 60_000 }, () => {
  const harness = useDevServer({ testMode: true });
  const messaging = () => harness.server.messagingUrl;
  const flood = (body: object) => control(messaging(), 'POST', '/__test/flood', body);
  const as = (userId: string) => clientFor(harness.server, userId);

  it('stores the messages and sends each member every one, with that member’s counts', async () => {
    const [lin, chen, zhou] = [await as('u_lin'), await as('u_chen'), await as('u_zhou')];
    const [linSocket, chenSocket] = [await lin.socket(), await chen.socket()];
    const unreadBefore = (await lin.ok('GET', '/api/conversations')).conversations.find((c: any) => c.id === 'c_team').unread;

    const reply = await flood({ conversationId: 'c_team', senderId: 'u_zhou', count: 3, textSize: 40, mentions: 3, label: '洪' });

    expect(reply.status).toBe(200);
    const { firstSeq, lastSeq } = reply.json;
    expect(reply.json).toEqual({ sent: 3, firstSeq: expect.any(Number), lastSeq: firstSeq + 2 });
    const linEvents = await eventsOfType(linSocket, 'message.new', 3);
    const texts = linEvents.map((event) => event.message.text);
    // The other members in turn, the first again for the third mention, then the filling.
    const head = (n: number) => `洪 ${n}/3 @林晓雨 @陈浩然 @林晓雨`;
    expect(texts).toEqual([1, 2, 3].map((n) => `${head(n)} ${generatedText(40 - head(n).length - 1)}`));
    expect(texts.every((text) => text.length === 40)).toBe(true);
    expect(linEvents.map((event) => event.message)).toMatchObject([1, 2, 3].map(() => ({ senderId: 'u_zhou', type: 'text', mentions: ['u_lin', 'u_chen'] })));
    expect(linEvents.map((event) => [event.message.seq, event.conversation.unread, event.conversation.mentioned])).toEqual([
      [firstSeq, unreadBefore + 1, true],
      [firstSeq + 1, unreadBefore + 2, true],
      [firstSeq + 2, unreadBefore + 3, true],
    ]);
    expect((await eventsOfType(chenSocket, 'message.new', 3)).map((event) => event.message.seq)).toEqual([firstSeq, firstSeq + 1, firstSeq + 2]);
    // The sender's own counts stay at nothing unread.
    expect((await zhou.ok('GET', '/api/conversations')).conversations.find((c: any) => c.id === 'c_team').unread).toBe(0);

    const { messages } = await lin.ok('GET', `/api/conversations/c_team/messages?after=${firstSeq - 1}`);
    expect(messages.map((message: any) => message.text)).toEqual(texts);
    expect((await lin.ok('GET', '/api/conversations')).conversations.find((c: any) => c.id === 'c_team')).toMatchObject({
      unread: unreadBefore + 3,
      mentioned: true,
      lastMessage: { text: texts[2] },
    });
    for (const socket of [linSocket, chenSocket]) socket.close();
  });

  it('names no mentioned ids in a one-to-one chat, and keeps short texts as they are', async () => {
    const linSocket = await (await as('u_lin')).socket();
    await flood({ conversationId: 'c_lin_chen', senderId: 'u_chen', count: 1, mentions: 1 });
    const { message } = await nextOfType(linSocket, 'message.new');
    expect(message.text).toBe('消息 1/1 @林晓雨');
    expect(message.mentions).toBeUndefined();
    linSocket.close();
  });

  it('sends no faster than a socket takes the events, and the counts follow a read made meanwhile', async () => {
    const [lin, zhou] = [await as('u_lin'), await as('u_zhou')];
    const linSocket = await lin.socket();
    const zhouSocket = await zhou.socket();
    // 周梦琪's client stops reading; the flood of about 60 MB outgrows what the connection holds.
    zhouSocket.pause();
    const newest = async () => (await lin.ok('GET', '/api/conversations/c_team/messages?limit=1')).messages[0].seq;
    const before = await newest();
    const count = 20_000;
    const answered = flood({ conversationId: 'c_team', senderId: 'u_chen', count, textSize: 1000 });

    // The flood waits for 周梦琪's socket with part of it stored, so 林晓雨's read comes in between.
    let stalled = before;
    while (stalled === before) stalled = await newest();
    await lin.ok('POST', '/api/conversations/c_team/read', { seq: stalled });
    expect(await newest()).toBeLessThan(before + count);

    zhouSocket.resume();
    const { json } = await answered;
    expect(json).toEqual({ sent: count, firstSeq: before + 1, lastSeq: before + count });
    const zhouSeqs = (await eventsOfType(zhouSocket, 'message.new', count)).map((event) => event.message.seq);
    expect(zhouSeqs).toEqual(Array.from({ length: count }, (_, index) => before + 1 + index));
    const linLast = (await eventsOfType(linSocket, 'message.new', count)).at(-1);
    const linNow = (await lin.ok('GET', '/api/conversations')).conversations.find((c: any) => c.id === 'c_team');
    expect(linLast.conversation.unread).toBe(linNow.unread);
    expect(linNow.unread).toBe(before + count - stalled);
    for (const socket of [linSocket, zhouSocket]) socket.close();
  });

  it('stops at a reset', async () => {
    const zhouSocket = await (await as('u_zhou')).socket();
    zhouSocket.pause();
    const lin = await as('u_lin');
    const newest = async () => (await lin.ok('GET', '/api/conversations/c_team/messages?limit=1')).messages[0].seq;
    const before = await newest();
    const answered = flood({ conversationId: 'c_team', senderId: 'u_chen', count: 20_000, textSize: 1000 });
    while ((await newest()) === before);
    await control(messaging(), 'POST', '/__test/reset');
    zhouSocket.terminate();
    const { json } = await answered;
    expect(json.sent).toBeLessThan(20_000);
  });

  it.each([
    [{ conversationId: 'c_nowhere', senderId: 'u_lin', count: 1 }],
    [{ conversationId: 'c_lin_zhou', senderId: 'u_chen', count: 1 }],
    [{ conversationId: 'c_team', senderId: 'u_lin', count: 0 }],
    [{ conversationId: 'c_team', senderId: 'u_lin', count: 100_001 }],
    [{ conversationId: 'c_team', senderId: 'u_lin', count: 1, textSize: -1 }],
    [{ conversationId: 'c_team', senderId: 'u_lin', count: 1, mentions: 1.5 }],
    [{ conversationId: 'c_team', senderId: 'u_lin', count: 1, label: 3 }],
  ])('refuses %j', async (body) => {
    const { status, json } = await flood(body);
    expect(status).toBe(400);
    expect(json.error.code).toBe('INVALID_REQUEST');
  });
});
