import { describe, expect, it } from 'vitest';
import { TestSocket, bearer, control, jsonOf, signIn, useDevServer } from './harness.js';

describe('test controls', () => {
  const harness = useDevServer({ testMode: true });
  const messaging = () => harness.server.messagingUrl;
  const account = () => harness.server.accountUrl;
  const addFault = async (fault: object) => {
    const reply = await control(messaging(), 'POST', '/__test/faults', fault);
    expect(reply.status).toBe(201);
    return reply.json.fault as { id: string };
  };

  describe('request log', () => {
    it('records what each server received, without the control requests', async () => {
      await fetch(`${messaging()}/api/me?x=1&y=%E6%9E%97`, { headers: { Authorization: 'Bearer abc' } });
      await fetch(`${account()}/api/auth/sign-out`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: '{"a":[1,2]}',
      });
      await fetch(`${account()}/api/account/avatar`, { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: 'raw bytes' });

      const { json } = await control(account(), 'GET', '/__test/log');
      expect(json.entries).toMatchObject([
        { server: 'messaging', method: 'GET', path: '/api/me', query: { x: '1', y: '林' }, body: null, headers: { authorization: 'Bearer abc' } },
        { server: 'account', method: 'POST', path: '/api/auth/sign-out', body: { a: [1, 2] } },
        { server: 'account', method: 'POST', path: '/api/account/avatar', body: 'raw bytes' },
      ]);
      expect(json.entries[0].at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

      const onlyMessaging = await control(account(), 'GET', '/__test/log?server=messaging');
      expect(onlyMessaging.json.entries.map((entry: { path: string }) => entry.path)).toEqual(['/api/me']);
    });

    it('records socket upgrades and is emptied by DELETE', async () => {
      const socket = new TestSocket(`${messaging().replace(/^http/, 'ws')}/ws?token=t1`);
      await socket.closed;
      const { json } = await control(messaging(), 'GET', '/__test/log');
      expect(json.entries).toMatchObject([{ server: 'messaging', method: 'GET', path: '/ws', query: { token: 't1' } }]);

      expect((await control(messaging(), 'DELETE', '/__test/log')).status).toBe(200);
      expect((await control(messaging(), 'GET', '/__test/log')).json.entries).toEqual([]);
    });
  });

  describe('faults', () => {
    it.each([
      [
        'status with a JSON body',
        { kind: 'status', status: 500, body: { error: { code: 'BOOM', message: '出错了' } } },
        500,
        'application/json; charset=utf-8',
        '{"error":{"code":"BOOM","message":"出错了"}}',
      ],
      ['status without a body', { kind: 'status', status: 503 }, 503, null, ''],
      ['a non-JSON body', { kind: 'text', status: 502, text: '<html>Bad Gateway</html>' }, 502, 'text/html; charset=utf-8', '<html>Bad Gateway</html>'],
      ['a chosen content type', { kind: 'text', status: 200, text: 'oops', contentType: 'text/plain' }, 200, 'text/plain', 'oops'],
    ])('replaces the answer with %s', async (_, action, status, contentType, text) => {
      await addFault({ server: 'messaging', method: 'GET', path: '/api/me', ...action });
      const response = await fetch(`${messaging()}/api/me`, { headers: { Origin: 'http://127.0.0.1:4173' } });
      expect(response.status).toBe(status);
      expect(response.headers.get('content-type')).toBe(contentType);
      expect(await response.text()).toBe(text);
      // The page must still be able to read a faulted reply.
      expect(response.headers.get('access-control-allow-origin')).toBe('http://127.0.0.1:4173');
    });

    it('is one-shot unless sticky', async () => {
      await addFault({ server: 'messaging', method: 'GET', path: '/api/me', kind: 'status', status: 500 });
      const statuses = async (count: number) => {
        const result: number[] = [];
        for (let i = 0; i < count; i++) result.push((await fetch(`${messaging()}/api/me`)).status);
        return result;
      };
      expect(await statuses(2)).toEqual([500, 401]);

      const sticky = await addFault({ server: 'messaging', method: 'GET', path: '/api/me', kind: 'status', status: 500, sticky: true });
      expect(await statuses(3)).toEqual([500, 500, 500]);
      expect((await control(messaging(), 'GET', '/__test/faults')).json.faults).toHaveLength(1);
      expect((await control(messaging(), 'DELETE', `/__test/faults/${sticky.id}`)).status).toBe(200);
      expect(await statuses(1)).toEqual([401]);
      expect((await control(messaging(), 'DELETE', `/__test/faults/${sticky.id}`)).status).toBe(404);
    });

    it('matches by server, method and path pattern, first added first', async () => {
      await addFault({ server: 'account', method: 'get', path: '/api/users/:id', kind: 'status', status: 418, sticky: true });
      await addFault({ server: 'account', method: 'GET', path: '/api/users/:id', kind: 'status', status: 419, sticky: true });
      // The messaging server's own route answers, untouched by the account server's faults.
      expect((await fetch(`${messaging()}/api/users/u_1`)).status).toBe(401);
      expect((await fetch(`${account()}/api/users/u_1`, { method: 'POST' })).status).toBe(404);
      expect((await fetch(`${account()}/api/users/u_1/more`)).status).toBe(404);
      expect((await fetch(`${account()}/api/users/u_1`)).status).toBe(418);
      expect((await fetch(`${account()}/api/users/u_2`)).status).toBe(418);
    });

    it('delays a request and then answers it normally', async () => {
      await addFault({ server: 'messaging', method: 'GET', path: '/api/me', kind: 'delay', ms: 300 });
      const started = performance.now();
      const response = await fetch(`${messaging()}/api/me`);
      expect(performance.now() - started).toBeGreaterThanOrEqual(280);
      expect(response.status).toBe(401);
      expect((await jsonOf(response)).error.code).toBe('UNAUTHORIZED');
    });

    it('hangs a request until reset drops it', async () => {
      await addFault({ server: 'account', method: 'GET', path: '/api/auth/get-session', kind: 'hang' });
      let settled = false;
      const pending = fetch(`${account()}/api/auth/get-session`).finally(() => {
        settled = true;
      });
      await new Promise((resolve) => setTimeout(resolve, 200));
      expect(settled).toBe(false);
      await control(messaging(), 'POST', '/__test/reset');
      await expect(pending).rejects.toThrow();
      expect((await fetch(`${account()}/api/auth/get-session`)).status).toBe(200);
    });

    it('holds a request until the test lets it through to its normal answer', async () => {
      await addFault({ server: 'messaging', method: 'GET', path: '/api/me', kind: 'hold' });
      let settled = false;
      const pending = fetch(`${messaging()}/api/me`).finally(() => {
        settled = true;
      });
      await expect.poll(async () => (await control(messaging(), 'GET', '/__test/held')).json.held).toBe(1);
      expect(settled).toBe(false);
      expect((await control(messaging(), 'POST', '/__test/held/answer')).json.answered).toBe(1);
      const response = await pending;
      expect(response.status).toBe(401);
      expect((await jsonOf(response)).error.code).toBe('UNAUTHORIZED');
      expect((await control(messaging(), 'GET', '/__test/held')).json.held).toBe(0);
    });

    it('drops a held request on reset', async () => {
      await addFault({ server: 'messaging', method: 'GET', path: '/api/me', kind: 'hold' });
      const pending = fetch(`${messaging()}/api/me`);
      await expect.poll(async () => (await control(messaging(), 'GET', '/__test/held')).json.held).toBe(1);
      await control(messaging(), 'POST', '/__test/reset');
      await expect(pending).rejects.toThrow();
      expect((await control(messaging(), 'POST', '/__test/held/answer')).json.answered).toBe(0);
    });

    it.each([
      [{ method: 'GET', path: '/api/me', kind: 'hang' }, 'server'],
      [{ server: 'messaging', path: '/api/me', kind: 'hang' }, 'method'],
      [{ server: 'messaging', method: 'GET', path: 'api/me', kind: 'hang' }, 'path'],
      [{ server: 'messaging', method: 'GET', path: '/api/:', kind: 'hang' }, 'parameter'],
      [{ server: 'messaging', method: 'GET', path: '/api/me', kind: 'explode' }, 'kind'],
      [{ server: 'messaging', method: 'GET', path: '/api/me', kind: 'status', status: 99 }, 'status'],
      [{ server: 'messaging', method: 'GET', path: '/api/me', kind: 'text', status: 500 }, 'text'],
      [{ server: 'messaging', method: 'GET', path: '/api/me', kind: 'delay', ms: -1 }, 'ms'],
      [{ server: 'messaging', method: 'GET', path: '/api/me', kind: 'hang', sticky: 'yes' }, 'sticky'],
    ])('refuses the fault %j naming %s', async (fault, word) => {
      const { status, json } = await control(messaging(), 'POST', '/__test/faults', fault);
      expect(status).toBe(400);
      expect(json.error.code).toBe('INVALID_FAULT');
      expect(json.error.message).toContain(word);
    });
  });

  describe('sockets', () => {
    it('pushes any event to the user and reports how many sockets got it', async () => {
      const socket = await TestSocket.open(harness.server, await signIn(harness.server, 'u_lin'));
      const event = { type: 'message.new', message: { id: 'm1', text: '你好' }, extra: [1, null] };
      expect((await control(messaging(), 'POST', '/__test/push', { userId: 'u_lin', event })).json).toEqual({ delivered: 1 });
      expect(await socket.nextMessage()).toEqual(event);
      expect((await control(messaging(), 'POST', '/__test/push', { userId: 'u_zhou', event })).json).toEqual({ delivered: 0 });
      socket.close();
    });

    it('closes the user\'s sockets with the given code and reason', async () => {
      const socket = await TestSocket.open(harness.server, await signIn(harness.server, 'u_chen'));
      const reply = await control(messaging(), 'POST', '/__test/close', { userId: 'u_chen', code: 4001, reason: '会话过期' });
      expect(reply.json).toEqual({ closed: 1 });
      expect(await socket.closed).toEqual({ code: 4001, reason: '会话过期' });
    });

    it.each([
      [{ userId: 'u_nobody', event: {} }, '/__test/push'],
      [{ userId: 'u_lin' }, '/__test/push'],
      [{ userId: 'u_lin', code: 1005 }, '/__test/close'],
      [{ userId: 'u_lin', code: 2000 }, '/__test/close'],
      [{ userId: 'u_lin', code: 4000, reason: 'x'.repeat(124) }, '/__test/close'],
      [[1, 2], '/__test/close'],
    ])('refuses %j at %s', async (body, path) => {
      const { status, json } = await control(messaging(), 'POST', path, body);
      expect(status).toBe(400);
      expect(json.error.code).toBe('INVALID_REQUEST');
    });
  });

  it('reset returns the state to the seed and clears faults, log and sockets', async () => {
    const token = await signIn(harness.server, 'u_lin');
    const socket = await TestSocket.open(harness.server, token);
    await addFault({ server: 'account', method: 'GET', path: '/api/auth/get-session', kind: 'status', status: 500, sticky: true });
    await fetch(`${messaging()}/api/me`, { headers: bearer(token) });

    expect((await control(account(), 'POST', '/__test/reset')).status).toBe(200);

    expect((await socket.closed).code).toBe(1012);
    expect((await control(messaging(), 'GET', '/__test/faults')).json.faults).toEqual([]);
    expect((await control(messaging(), 'GET', '/__test/log')).json.entries).toEqual([]);
    expect((await fetch(`${messaging()}/api/me`, { headers: bearer(token) })).status).toBe(401);
    expect((await fetch(`${account()}/api/auth/get-session`)).status).toBe(200);
    expect((await fetch(`${messaging()}/api/me`, { headers: bearer(await signIn(harness.server, 'u_lin')) })).status).toBe(200);
  });
});

describe('without test mode', () => {
  const harness = useDevServer();

  it.each([
    ['GET', '/__test/log'],
    ['POST', '/__test/reset'],
    ['POST', '/__test/sessions'],
    ['POST', '/__test/faults'],
    ['POST', '/__test/push'],
    ['POST', '/__test/flood'],
    ['POST', '/__test/corrupt'],
  ])('has no control %s %s on either server', async (method, path) => {
    for (const base of [harness.server.accountUrl, harness.server.messagingUrl]) {
      const { status, json } = await control(base, method, path, method === 'POST' ? { userId: 'u_lin' } : undefined);
      expect(status).toBe(404);
      expect(json.error.code).toBe('NOT_FOUND');
    }
  });
});
