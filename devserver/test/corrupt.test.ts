import { describe, expect, it } from 'vitest';
import { setMember } from '../src/corruptions.js';
import { generatedText } from '../src/generated-text.js';
import { bearer, control, useDevServer } from './harness.js';
import { clientFor, nextOfType } from './messaging/client.js';

describe('setting a member', () => {
  it.each([
    ['a nested member', { a: { b: 1, c: 2 } }, 'a.b', 'x', { a: { b: 'x', c: 2 } }],
    ['an array element by its index', { list: [{ id: 1 }, { id: 2 }] }, 'list.1.id', {}, { list: [{ id: 1 }, { id: {} }] }],
    ['a member on a missing way', { a: 1 }, 'b.c.d', null, { a: 1, b: { c: { d: null } } }],
    ['a member below a value that is not an object', { a: 5 }, 'a.b', [], { a: { b: [] } }],
    ['the whole body', { a: 1 }, '', 'text', 'text'],
  ])('%s', (_, root, member, value, expected) => {
    expect(setMember(root, member, value)).toEqual(expected);
  });

  it('stores a member named __proto__ as a member, without touching any prototype', () => {
    const changed = setMember({ user: { id: 'u1' } }, 'user.__proto__', { admin: true }) as { user: object };
    expect(JSON.stringify(changed)).toBe('{"user":{"id":"u1","__proto__":{"admin":true}}}');
    expect(Object.getPrototypeOf(changed.user)).toBe(Object.prototype);
    expect(({} as { admin?: unknown }).admin).toBeUndefined();
  });

  it('changes a copy, never the record it was given', () => {
    const record = { message: { senderId: 'u_lin' } };
    setMember(record, 'message.senderId', 5);
    expect(record).toEqual({ message: { senderId: 'u_lin' } });
  });
});

describe('the corrupt control', () => {
  const harness = useDevServer({ testMode: true });
  const messaging = () => harness.server.messagingUrl;
  const corrupt = async (body: object) => {
    const reply = await control(messaging(), 'POST', '/__test/corrupt', body);
    expect(reply.status, JSON.stringify(reply.json)).toBe(201);
    return reply.json.corruption as { id: string };
  };
  const as = (userId: string) => clientFor(harness.server, userId);

  describe('replies', () => {
    it.each([
      ['a wrong-typed member', { set: 'user.name', value: { nested: true } }, (user: any) => expect(user.name).toEqual({ nested: true })],
      ['an id of "__proto__"', { set: 'user.id', value: '__proto__' }, (user: any) => expect(user.id).toBe('__proto__')],
      ['null', { set: 'user', value: null }, (user: any) => expect(user).toBeNull()],
      [
        'a text of a million characters made by the server',
        { set: 'user.signature', textLength: 1_000_000 },
        (user: any) => expect(user.signature).toBe(generatedText(1_000_000)),
      ],
    ])('sets %s once, after the route has answered', async (_, change, check) => {
      const lin = await as('u_lin');
      await corrupt({ method: 'GET', path: '/api/me', ...change });
      const corrupted = await lin.call('GET', '/api/me');
      expect(corrupted.status).toBe(200);
      check(corrupted.json.user);
      expect((await lin.ok('GET', '/api/me')).user).toMatchObject({ id: 'u_lin', name: '林晓雨' });
    });

    it('corrupts one message of a history page and leaves the stored messages as they were', async () => {
      const lin = await as('u_lin');
      const normal = await lin.ok('GET', '/api/conversations/c_team/messages');
      await corrupt({ method: 'GET', path: '/api/conversations/:conversationId/messages', set: 'messages.1.senderId', value: {} });
      await corrupt({ method: 'GET', path: '/api/conversations/:conversationId/messages', set: 'messages.2.text', value: [] });

      const corrupted = await lin.ok('GET', '/api/conversations/c_team/messages');
      const expected = structuredClone(normal);
      expected.messages[1].senderId = {};
      expected.messages[2].text = [];
      expect(corrupted).toEqual(expected);
      expect(await lin.ok('GET', '/api/conversations/c_team/messages')).toEqual(normal);
    });

    it.each([
      ['an HTML page', { raw: '<html><body>502 Bad Gateway</body></html>', contentType: 'text/html' }, 'text/html', '<html><body>502 Bad Gateway</body></html>'],
      ['a raw text that claims to be JSON', { raw: '{"conversations": [' }, 'application/json; charset=utf-8', '{"conversations": ['],
      ['the normal JSON cut short', { cutAt: 12 }, 'application/json; charset=utf-8', '{"conversati'],
    ])('replaces the body with %s, keeping the status', async (_, change, contentType, text) => {
      const lin = await as('u_lin');
      await corrupt({ method: 'get', path: '/api/conversations', ...change });
      const response = await fetch(`${messaging()}/api/conversations`, { headers: { ...bearer(lin.token), Origin: 'http://127.0.0.1:4173' } });
      expect(response.status).toBe(200);
      expect(response.headers.get('content-type')).toBe(contentType);
      expect(await response.text()).toBe(text);
      expect(response.headers.get('access-control-allow-origin')).toBe('http://127.0.0.1:4173');
    });

    it('corrupts error replies too, and only the route, method and server it names', async () => {
      await corrupt({ method: 'GET', path: '/api/me', set: 'error.code', value: 7 });
      await corrupt({ server: 'account', method: 'GET', path: '/api/me', set: 'error', value: null });
      expect((await fetch(`${messaging()}/api/me`, { method: 'DELETE' })).status).toBe(405);
      const unauthorized = await fetch(`${messaging()}/api/me`);
      expect(unauthorized.status).toBe(401);
      expect((await unauthorized.json()).error.code).toBe(7);
      // The account server's corruption waits for a request to it.
      expect((await control(messaging(), 'GET', '/__test/corrupt')).json.corruptions).toMatchObject([{ target: { server: 'account' } }]);
    });

    it('leaves a body of bytes to whole replacements; a member change waits for a JSON reply', async () => {
      const account = harness.server.accountUrl;
      await corrupt({ server: 'account', method: 'GET', path: '/api/avatar/:userId', set: 'a', value: 1 });
      const avatar = await fetch(`${account}/api/avatar/u_lin`);
      expect(avatar.headers.get('content-type')).toBe('image/png');
      expect((await control(messaging(), 'GET', '/__test/corrupt')).json.corruptions).toHaveLength(1);

      await control(messaging(), 'DELETE', '/__test/corrupt');
      await corrupt({ server: 'account', method: 'GET', path: '/api/avatar/:userId', raw: 'not a picture', contentType: 'image/png' });
      expect(await (await fetch(`${account}/api/avatar/u_lin`)).text()).toBe('not a picture');
    });

    it('keeps a sticky corruption until it is removed', async () => {
      const lin = await as('u_lin');
      const sticky = await corrupt({ method: 'GET', path: '/api/me', set: 'user.online', value: 'yes', sticky: true });
      for (let i = 0; i < 3; i += 1) expect((await lin.ok('GET', '/api/me')).user.online).toBe('yes');
      expect((await control(messaging(), 'DELETE', `/__test/corrupt/${sticky.id}`)).status).toBe(200);
      expect((await lin.ok('GET', '/api/me')).user.online).not.toBe('yes');
      expect((await control(messaging(), 'DELETE', `/__test/corrupt/${sticky.id}`)).status).toBe(404);
    });
  });

  describe('live events', () => {
    it('corrupts the next event of the type to the named user only, then sends them as they are', async () => {
      const [lin, chen] = [await as('u_lin'), await as('u_chen')];
      const [linSocket, chenSocket] = [await lin.socket(), await chen.socket()];
      await corrupt({ event: 'message.new', userId: 'u_lin', set: 'message.senderId', value: 5 });

      await chen.ok('POST', '/api/conversations/c_lin_chen/messages', { text: '第一条' });
      await chen.ok('POST', '/api/conversations/c_lin_chen/messages', { text: '第二条' });

      const first = await nextOfType(linSocket, 'message.new');
      expect(first.message).toMatchObject({ senderId: 5, text: '第一条' });
      expect(first.conversation.id).toBe('c_lin_chen');
      expect((await nextOfType(linSocket, 'message.new')).message).toMatchObject({ senderId: 'u_chen', text: '第二条' });
      expect((await nextOfType(chenSocket, 'message.new')).message.senderId).toBe('u_chen');
      for (const socket of [linSocket, chenSocket]) socket.close();
    });

    it('applies every corruption that fits one event, in the order they were added', async () => {
      const [lin, chen] = [await as('u_lin'), await as('u_chen')];
      const linSocket = await lin.socket();
      await corrupt({ event: 'message.new', set: 'message.type', value: 'image' });
      await corrupt({ event: 'message.new', set: 'message.image', value: 'x' });
      await chen.ok('POST', '/api/conversations/c_lin_chen/messages', { text: '图' });
      expect((await nextOfType(linSocket, 'message.new')).message).toMatchObject({ type: 'image', image: 'x', text: '图' });
      linSocket.close();
    });

    it('waits for a user who has a socket: without one, nothing is used up', async () => {
      const chen = await as('u_chen');
      const zhouSocket = await (await as('u_zhou')).socket();
      // Nobody but 周梦琪 listens, and the user named is 林晓雨: the corruption stays.
      await corrupt({ event: 'message.new', userId: 'u_lin', raw: 'garbage' });
      await chen.ok('POST', '/api/conversations/c_team/messages', { text: '大家好' });
      expect((await nextOfType(zhouSocket, 'message.new')).message.text).toBe('大家好');
      expect((await control(messaging(), 'GET', '/__test/corrupt')).json.corruptions).toHaveLength(1);

      const linSocket = await (await as('u_lin')).socket();
      await chen.ok('POST', '/api/conversations/c_team/messages', { text: '再说一次' });
      expect(await linSocket.nextMessage()).toBe('garbage');
      for (const socket of [linSocket, zhouSocket]) socket.close();
    });

    it.each([
      ['a raw text', { raw: '<html>oops</html>' }, '<html>oops</html>'],
      ['its JSON cut short', { cutAt: 9 }, '{"type":"'],
    ])('replaces a whole frame with %s', async (_, change, frame) => {
      const lin = await as('u_lin');
      const socket = await lin.socket();
      await corrupt({ event: 'presence', userId: 'u_lin', ...change });
      const chenSocket = await (await as('u_chen')).socket();
      expect(await socket.nextMessage()).toBe(frame);
      for (const open of [socket, chenSocket]) open.close();
    });

    it('corrupts events that every member gets as one object without changing the others’ copy', async () => {
      const [lin, chen] = [await as('u_lin'), await as('u_chen')];
      const [linSocket, chenSocket] = [await lin.socket(), await chen.socket()];
      await corrupt({ event: 'conversation.read', userId: 'u_lin', set: 'conversationId', value: '__proto__' });
      const { messages } = await lin.ok('GET', '/api/conversations/c_lin_chen/messages');
      await lin.ok('POST', '/api/conversations/c_lin_chen/messages', { text: '读了' });
      await chen.ok('POST', '/api/conversations/c_lin_chen/read', { seq: messages.at(-1).seq + 1 });
      expect((await nextOfType(linSocket, 'conversation.read')).conversationId).toBe('__proto__');
      expect((await nextOfType(chenSocket, 'conversation.read')).conversationId).toBe('c_lin_chen');
      for (const socket of [linSocket, chenSocket]) socket.close();
    });
  });

  it('is listed, and reset clears every corruption', async () => {
    await corrupt({ event: 'moment.new', set: 'post', value: null });
    await corrupt({ method: 'GET', path: '/api/friends', set: 'friends', textLength: 5 });
    const { json } = await control(messaging(), 'GET', '/__test/corrupt');
    expect(json.corruptions).toEqual([
      { id: expect.any(String), target: { kind: 'event', type: 'moment.new' }, change: { kind: 'set', member: 'post', value: null }, sticky: false },
      {
        id: expect.any(String),
        target: { kind: 'reply', server: 'messaging', method: 'GET', path: '/api/friends' },
        change: { kind: 'set-text', member: 'friends', textLength: 5 },
        sticky: false,
      },
    ]);
    await control(messaging(), 'POST', '/__test/reset');
    expect((await control(messaging(), 'GET', '/__test/corrupt')).json.corruptions).toEqual([]);
  });

  it.each([
    ['no change', { method: 'GET', path: '/api/me' }],
    ['two changes', { method: 'GET', path: '/api/me', raw: 'x', cutAt: 1 }],
    ['a value and a text length', { method: 'GET', path: '/api/me', set: 'a', value: 1, textLength: 3 }],
    ['a member without a value', { method: 'GET', path: '/api/me', set: 'a' }],
    ['an empty step in the member path', { method: 'GET', path: '/api/me', set: 'a..b', value: 1 }],
    ['a text past the limit', { method: 'GET', path: '/api/me', set: 'a', textLength: 16 * 1024 * 1024 + 1 }],
    ['a path that is no pattern', { method: 'GET', path: 'api/me', raw: 'x' }],
    ['both an event and a route', { event: 'message.new', method: 'GET', path: '/api/me', raw: 'x' }],
    ['an unknown server', { server: 'mail', method: 'GET', path: '/api/me', raw: 'x' }],
    ['an unknown user', { event: 'message.new', userId: 'u_nobody', raw: 'x' }],
    ['a sticky flag that is no boolean', { event: 'message.new', raw: 'x', sticky: 'yes' }],
  ])('refuses %s', async (_, body) => {
    const { status, json } = await control(messaging(), 'POST', '/__test/corrupt', body);
    expect(status).toBe(400);
    expect(['INVALID_CORRUPTION', 'INVALID_REQUEST']).toContain(json.error.code);
  });
});
