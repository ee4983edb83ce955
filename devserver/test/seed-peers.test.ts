import { describe, expect, it } from 'vitest';
import { control, useDevServer } from './harness.js';
import { clientFor } from './messaging/client.js';

describe('the seed-peers control', () => {
  const harness = useDevServer({ testMode: true });
  const seed = (body: unknown) => control(harness.server.messagingUrl, 'POST', '/__test/seed-peers', body);

  it('gives the user that many friends, each with a one-to-one conversation unread from them, newest first', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const friendsBefore = (await lin.ok('GET', '/api/friends')).friends.length;

    const reply = await seed({ userId: 'u_lin', count: 3, label: '同事' });

    expect(reply.status).toBe(200);
    const peers: Array<{ userId: string; conversationId: string }> = reply.json.peers;
    expect(new Set(peers.map((peer) => peer.userId)).size).toBe(3);
    const friends = (await lin.ok('GET', '/api/friends')).friends;
    expect(friends).toHaveLength(friendsBefore + 3);
    expect(friends.slice(-3).map((friend: any) => [friend.id, friend.name, friend.online])).toEqual(
      peers.map((peer, k) => [peer.userId, `同事 ${k + 1}`, false]),
    );
    const { conversations } = await lin.ok('GET', '/api/conversations');
    const seeded = peers.map((peer) => conversations.find((c: any) => c.id === peer.conversationId));
    expect(seeded.map((c: any) => [c.type, c.peer?.id, c.lastMessage.text, c.unread])).toEqual(
      peers.map((peer, k) => ['p2p', peer.userId, `同事 ${k + 1} 的消息`, 1]),
    );
    // Newest first: the first peer's message is the newest of them.
    const places = peers.map((peer) => conversations.findIndex((c: any) => c.id === peer.conversationId));
    expect(places).toEqual([...places].sort((a, b) => a - b));
  });

  it('takes new ids when called again, and the peers hear the user as a friend', async () => {
    const first = (await seed({ userId: 'u_lin', count: 2 })).json.peers;
    const second = (await seed({ userId: 'u_lin', count: 2 })).json.peers;
    expect(new Set([...first, ...second].map((peer: any) => peer.userId)).size).toBe(4);
    const peer = await clientFor(harness.server, second[1].userId);
    expect((await peer.ok('GET', '/api/friends')).friends.map((friend: any) => friend.id)).toEqual(['u_lin']);
  });

  it('is forgotten on reset', async () => {
    const [peer] = (await seed({ userId: 'u_lin', count: 1 })).json.peers;
    await control(harness.server.messagingUrl, 'POST', '/__test/reset');
    const lin = await clientFor(harness.server, 'u_lin');
    expect((await lin.ok('GET', '/api/friends')).friends.map((friend: any) => friend.id)).not.toContain(peer.userId);
    expect((await control(harness.server.messagingUrl, 'POST', '/__test/sessions', { userId: peer.userId })).status).not.toBe(201);
  });

  it.each([
    [{ userId: 'u_nobody', count: 1 }, 'userId must name a user'],
    [{ userId: 'u_lin', count: 0 }, 'count must be a whole number from 1 to 10000'],
    [{ userId: 'u_lin', count: 2.5 }, 'count must be a whole number from 1 to 10000'],
    [{ userId: 'u_lin', count: 1, label: 7 }, 'label must be a string'],
    [[], 'the body must be a JSON object'],
  ])('refuses %j', async (body, message) => {
    const reply = await seed(body);
    expect(reply.status).toBe(400);
    expect(JSON.stringify(reply.json)).toContain(message);
  });
});
