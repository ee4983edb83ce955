import { describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { TestSocket, control, signIn, useDevServer } from './harness.js';

describe('WebSocket /ws?token=', () => {
  const harness = useDevServer({ testMode: true });
  const wsUrl = (query: string) => `${harness.server.messagingUrl.replace(/^http/, 'ws')}/ws${query}`;

  it('delivers a pushed event to every socket of that user and no one else', async () => {
    const lin = await signIn(harness.server, 'u_lin');
    const first = await TestSocket.open(harness.server, lin);
    const second = await TestSocket.open(harness.server, await signIn(harness.server, 'u_lin'));
    const other = await TestSocket.open(harness.server, await signIn(harness.server, 'u_chen'));
    const event = { type: 'presence', userId: 'u_chen', online: true };

    const { json } = await control(harness.server.messagingUrl, 'POST', '/__test/push', { userId: 'u_lin', event });

    expect(json).toEqual({ delivered: 2 });
    expect(await first.nextMessage()).toEqual(event);
    expect(await second.nextMessage()).toEqual(event);
    other.send({ type: 'ping' });
    expect(await other.nextMessage()).toEqual({ type: 'pong' });
    expect(other.messages).toHaveLength(1);
    for (const socket of [first, second, other]) socket.close();
  });

  it('answers the ping with an event and ignores other client text', async () => {
    const socket = await TestSocket.open(harness.server, await signIn(harness.server, 'u_zhou'));
    socket.send('not json');
    socket.send({ type: 'hello' });
    socket.send({ type: 'ping' });
    expect(await socket.nextMessage()).toEqual({ type: 'pong' });
    expect(socket.messages).toHaveLength(1);
    socket.close();
  });

  it.each([
    ['an unknown token', '?token=nope'],
    ['no token', ''],
    ['an empty token', '?token='],
  ])('accepts and then closes with 4001 for %s', async (_, query) => {
    const socket = new TestSocket(wsUrl(query));
    expect((await socket.closed).code).toBe(4001);
  });

  it('closes with 4001 once reset has ended the session', async () => {
    const token = await signIn(harness.server, 'u_lin');
    await control(harness.server.messagingUrl, 'POST', '/__test/reset');
    const socket = new TestSocket(wsUrl(`?token=${encodeURIComponent(token)}`));
    expect((await socket.closed).code).toBe(4001);
  });

  it('refuses upgrades at other paths and on the account server', async () => {
    for (const url of [wsUrl('/other?token=x'), `${harness.server.accountUrl.replace(/^http/, 'ws')}/ws?token=x`]) {
      const socket = new WebSocket(url);
      const status = await new Promise<number | undefined>((resolve) => {
        socket.on('unexpected-response', (_req, res) => resolve(res.statusCode));
        socket.on('open', () => resolve(undefined));
        socket.on('error', () => resolve(undefined));
      });
      expect(status).toBe(404);
    }
  });
});
