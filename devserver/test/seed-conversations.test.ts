import { describe, expect, it } from 'vitest';
import { control, useDevServer } from './harness.js';
import { clientFor } from './messaging/client.js';

describe('the seed-conversations control', () => {
  const harness = useDevServer({ testMode: true });
  const seed = (body: unknown) => control(harness.server.messagingUrl, 'POST', '/__test/seed-conversations', body);

  it('gives the user that many groups, newest first after the ones already there, each unread from the other member', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const before = (await lin.ok('GET', '/api/conversations')).conversations.length;

    const reply = await seed({ userId: 'u_lin', memberId: 'u_chen', count: 3, label: '压测' });

    expect(reply).toMatchObject({ status: 200, json: { created: 3 } });
    const { conversations } = await lin.ok('GET', '/api/conversations');
    expect(conversations).toHaveLength(before + 3);
    const seeded = conversations.filter((c: any) => c.name.startsWith('压测 '));
    expect(seeded.map((c: any) => [c.id, c.name, c.lastMessage.text, c.unread, c.memberCount])).toEqual([
      [reply.json.firstId, '压测 1', '压测 1 的消息', 1, 2],
      [expect.any(String), '压测 2', '压测 2 的消息', 1, 2],
      [reply.json.lastId, '压测 3', '压测 3 的消息', 1, 2],
    ]);
    expect(new Set(seeded.map((c: any) => c.joinCode)).size).toBe(3);
    // The other member sees them too, with nothing unread of their own message.
    const chen = await clientFor(harness.server, 'u_chen');
    expect((await chen.ok('GET', '/api/conversations')).conversations.filter((c: any) => c.name.startsWith('压测 ')).map((c: any) => c.unread)).toEqual([0, 0, 0]);
  });

  it('without another member writes the messages as the user, so nothing is unread', async () => {
    await seed({ userId: 'u_lin', count: 2 });
    const lin = await clientFor(harness.server, 'u_lin');
    const seeded = (await lin.ok('GET', '/api/conversations')).conversations.filter((c: any) => c.name.startsWith('会话 '));
    expect(seeded.map((c: any) => [c.name, c.unread, c.memberCount])).toEqual([
      ['会话 1', 0, 1],
      ['会话 2', 0, 1],
    ]);
  });

  it.each([
    [{ userId: 'u_nobody', count: 1 }, 'userId must name a user'],
    [{ userId: 'u_lin', memberId: 'u_lin', count: 1 }, 'memberId must name another user'],
    [{ userId: 'u_lin', count: 0 }, 'count must be a whole number from 1 to 100000'],
    [{ userId: 'u_lin', count: 1.5 }, 'count must be a whole number from 1 to 100000'],
    [{ userId: 'u_lin', count: 1, label: 7 }, 'label must be a string'],
    [[], 'the body must be a JSON object'],
  ])('refuses %j', async (body, message) => {
    const reply = await seed(body);
    expect(reply.status).toBe(400);
    expect(JSON.stringify(reply.json)).toContain(message);
  });
});
