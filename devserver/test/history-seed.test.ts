import { describe, expect, it } from 'vitest';
import { control, useDevServer } from './harness.js';
import { clientFor } from './messaging/client.js';

describe('the history control', { timeout: 60_000 }, () => {
  const harness = useDevServer({ testMode: true });
  const messaging = () => harness.server.messagingUrl;
  const history = (body: object) => control(messaging(), 'POST', '/__test/history', body);

  it('stores the messages in order, to be paged back through', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const reply = await history({ conversationId: 'c_lin_chen', senderId: 'u_chen', count: 5000, label: '旧' });

    expect(reply.status).toBe(200);
    const { firstSeq, lastSeq } = reply.json;
    expect(reply.json).toEqual({ stored: 5000, firstSeq: expect.any(Number), lastSeq: firstSeq + 4999 });
    const newest = await lin.ok('GET', '/api/conversations/c_lin_chen/messages');
    expect(newest.messages.map((m: any) => m.text).slice(-2)).toEqual(['旧 4999/5000', '旧 5000/5000']);
    const older = await lin.ok('GET', `/api/conversations/c_lin_chen/messages?before=${firstSeq + 1}`);
    expect(older.messages.at(-1)).toMatchObject({ seq: firstSeq, text: '旧 1/5000', senderId: 'u_chen' });
  });

  it('stamps the messages ageMs before now', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const before = Date.now();
    await history({ conversationId: 'c_lin_chen', senderId: 'u_lin', count: 2, label: '早', ageMs: 180_000 });
    const after = Date.now();
    const newest = await lin.ok('GET', '/api/conversations/c_lin_chen/messages');
    for (const message of newest.messages.slice(-2)) {
      const at = Date.parse(message.createdAt);
      expect(at).toBeGreaterThanOrEqual(before - 180_000);
      expect(at).toBeLessThanOrEqual(after - 180_000);
    }
  });

  it.each([
    ['no conversation', { senderId: 'u_chen', count: 1 }],
    ['a sender outside the conversation', { conversationId: 'c_lin_chen', senderId: 'u_zhou', count: 1 }],
    ['no messages', { conversationId: 'c_lin_chen', senderId: 'u_chen', count: 0 }],
    ['a count that is no whole number', { conversationId: 'c_lin_chen', senderId: 'u_chen', count: 1.5 }],
    ['a label that is no text', { conversationId: 'c_lin_chen', senderId: 'u_chen', count: 1, label: 7 }],
    ['a negative age', { conversationId: 'c_lin_chen', senderId: 'u_chen', count: 1, ageMs: -1 }],
  ])('refuses %s', async (_name, body) => {
    const reply = await history(body);
    expect(reply.status).toBe(400);
    expect(reply.json.error.code).toBe('INVALID_REQUEST');
  });
});
