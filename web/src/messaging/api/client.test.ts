// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { z } from 'zod';
import { TOKEN_KEY } from '../../account/token';
import { MESSAGING_BASE_URL } from './baseUrl';
import { apiRequest, apiUpload } from './client';
import { onNetworkFailure } from './connections';
import { ApiError, NETWORK_ERROR_MESSAGE } from './error';
import { installFakeFetch, json, text } from './fakeFetch.test-support';
import { ignoredReply, reply } from './read/reply';
import { serverNow } from './serverClock';

const anyReply = reply('any reply', z.unknown());

let wire: ReturnType<typeof installFakeFetch>;

beforeEach(() => {
  wire = installFakeFetch();
  sessionStorage.clear();
});

afterEach(() => {
  sessionStorage.clear();
  vi.restoreAllMocks();
});

async function failure(promise: Promise<unknown>): Promise<ApiError> {
  const error: unknown = await promise.then(
    () => {
      throw new Error('expected a failure');
    },
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

/** A reply whose body fails while it is read, as when the connection drops mid-body. */
function brokenBody(status: number): Response {
  const body = new ReadableStream({
    start(controller) {
      controller.error(new TypeError('network'));
    },
  });
  return new Response(body, { status });
}

describe('apiRequest: what goes over the wire', () => {
  it('sends a JSON body with its content type and the stored bearer token', async () => {
    sessionStorage.setItem(TOKEN_KEY, 'tok-1');
    await apiRequest('PATCH', '/api/me', anyReply, { name: '小明' });
    expect(wire.last()).toMatchObject({
      url: `${MESSAGING_BASE_URL}/api/me`,
      method: 'PATCH',
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer tok-1' },
      body: '{"name":"小明"}',
    });
  });

  it.each(['GET', 'DELETE', 'POST', 'PUT'] as const)('a body-less %s carries no body and no content type', async (method) => {
    sessionStorage.setItem(TOKEN_KEY, 'tok-1');
    await apiRequest(method, '/api/x', anyReply);
    expect(wire.last().body).toBeUndefined();
    expect(wire.last().headers).toEqual({ Authorization: 'Bearer tok-1' });
  });

  it('goes out without Authorization when no token is stored', async () => {
    await apiRequest('GET', '/api/me', anyReply);
    expect(wire.last().headers).toEqual({});
  });

  it('reads the token afresh for every request', async () => {
    sessionStorage.setItem(TOKEN_KEY, 'first');
    await apiRequest('GET', '/api/me', anyReply);
    sessionStorage.setItem(TOKEN_KEY, 'second');
    await apiRequest('GET', '/api/me', anyReply);
    expect(wire.sent.map((r) => r.headers.Authorization)).toEqual(['Bearer first', 'Bearer second']);
  });

  it('sends an explicitly given token, or none for null, whatever is stored now', async () => {
    sessionStorage.setItem(TOKEN_KEY, 'current');
    await apiRequest('GET', '/api/me', anyReply, undefined, { token: 'bound' });
    await apiRequest('GET', '/api/me', anyReply, undefined, { token: null });
    await apiRequest('GET', '/api/me', anyReply, undefined, {});
    expect(wire.sent.map((r) => r.headers.Authorization)).toEqual(['Bearer bound', undefined, 'Bearer current']);
  });

  it('sends a JSON null body as the text null', async () => {
    await apiRequest('PUT', '/api/x', anyReply, null);
    expect(wire.last().body).toBe('null');
  });
});

describe('apiRequest: replies', () => {
  it('resolves with the parsed JSON of a 2xx reply', async () => {
    wire.answer(json({ user: { id: 'u1' } }), json([1, 2], 201));
    await expect(apiRequest('GET', '/api/me', anyReply)).resolves.toEqual({ user: { id: 'u1' } });
    await expect(apiRequest('POST', '/api/x', anyReply)).resolves.toEqual([1, 2]);
  });

  it.each([
    ['204 No Content', () => new Response(null, { status: 204 })],
    ['an empty 200', () => text('', 200)],
    ['a whitespace-only 202', () => text(' \n', 202)],
  ])('treats %s as a success with the value null', async (_label, reply) => {
    wire.answer(reply);
    await expect(apiRequest('DELETE', '/api/friends/u1', anyReply)).resolves.toBeNull();
  });

  it('fails a 2xx reply whose body is not JSON with UNKNOWN', async () => {
    wire.answer(text('<html>portal</html>', 200));
    const error = await failure(apiRequest('GET', '/api/me', anyReply));
    expect([error.status, error.code, error.message]).toEqual([200, 'UNKNOWN', '请求失败（200）']);
  });
});

describe('apiRequest: reading the reply', () => {
  const nameReply = reply('name reply', z.object({ name: z.string() }));

  it('resolves with what the reader reads, without the members it does not know', async () => {
    wire.answer(json({ name: '小明', extra: 1 }));
    await expect(apiRequest('GET', '/api/me', nameReply)).resolves.toEqual({ name: '小明' });
  });

  it.each([
    ['a member of another type', { name: 7 }, 'name reply: dropped, name is not a text'],
    ['a missing member', {}, 'name reply: dropped, name is not a text'],
    ['a list instead of an object', [], 'name reply: dropped, not an object'],
  ])('fails a reply with %s like an unusable reply, with one console line', async (_label, body, line) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    wire.answer(json(body, 201));
    const error = await failure(apiRequest('GET', '/api/me', nameReply));
    expect([error.status, error.code, error.message]).toEqual([201, 'UNKNOWN', '请求失败（201）']);
    expect(warn.mock.calls).toEqual([[line]]);
  });

  it('an ignored reply reads as nothing, whatever it holds', async () => {
    wire.answer(json({ anything: [1] }), new Response(null, { status: 204 }));
    await expect(apiRequest('POST', '/api/x', ignoredReply)).resolves.toBeUndefined();
    await expect(apiRequest('POST', '/api/x', ignoredReply)).resolves.toBeUndefined();
  });
});

describe('apiRequest: error mapping', () => {
  it.each([
    ['an HTML page', text('<h1>Internal Server Error</h1>', 500), 500, 'UNKNOWN', '请求失败（500）'],
    ['a code without a message', json({ error: { code: 'NAME_TAKEN' } }, 400), 400, 'NAME_TAKEN', '请求失败（400）'],
    ['a message without a code', json({ error: { message: '名称太长' } }, 400), 400, 'UNKNOWN', '名称太长'],
    [
      'both members',
      json({ error: { code: 'UNAUTHORIZED', message: '登录已过期' } }, 401),
      401,
      'UNAUTHORIZED',
      '登录已过期',
    ],
    ['an empty body', text('', 404), 404, 'UNKNOWN', '请求失败（404）'],
    ['JSON without error', json({ ok: false }, 409), 409, 'UNKNOWN', '请求失败（409）'],
    ['a null error', json({ error: null }, 403), 403, 'UNKNOWN', '请求失败（403）'],
    ['an error that is a text', json({ error: 'nope' }, 418), 418, 'UNKNOWN', '请求失败（418）'],
    ['a JSON array', json([{ error: { code: 'X' } }], 422), 422, 'UNKNOWN', '请求失败（422）'],
    ['members of the wrong kind', json({ error: { code: 7, message: '' } }, 400), 400, 'UNKNOWN', '请求失败（400）'],
  ])('a non-2xx reply with %s', async (_label, reply, status, code, message) => {
    wire.answer(reply);
    const error = await failure(apiRequest('GET', '/api/me', anyReply));
    expect(error.name).toBe('ApiError');
    expect([error.status, error.code, error.message]).toEqual([status, code, message]);
  });

  it.each([
    ['the request cannot be sent', () => new TypeError('Failed to fetch')],
    ['the reply body breaks off', () => brokenBody(200)],
  ])('status 0 and NETWORK_ERROR when %s', async (_label, answer) => {
    const next = answer();
    wire.answer(next instanceof Error ? next : () => next);
    const error = await failure(apiRequest('GET', '/api/me', anyReply));
    expect([error.status, error.code, error.message]).toEqual([0, 'NETWORK_ERROR', NETWORK_ERROR_MESSAGE]);
    expect(error.message).toBe('无法连接消息服务，请检查网络');
  });

  it.each([401, 500])('a %i reply whose body breaks off keeps its status with UNKNOWN', async (status) => {
    wire.answer(() => brokenBody(status));
    const error = await failure(apiRequest('GET', '/api/me', anyReply));
    expect([error.status, error.code, error.message]).toEqual([status, 'UNKNOWN', `请求失败（${status}）`]);
  });

  it('an aborted request fails like a lost connection', async () => {
    const controller = new AbortController();
    controller.abort();
    const error = await failure(apiRequest('GET', '/api/me', anyReply, undefined, { signal: controller.signal }));
    expect(error.code).toBe('NETWORK_ERROR');
    expect(wire.last().signal?.aborted).toBe(true);
  });
});

describe('apiRequest: what the replies teach', () => {
  const HOURS_2 = 2 * 3_600_000;

  it.each([
    ['ahead', HOURS_2],
    ['behind', -HOURS_2],
  ])("a reply's Date header sets the server's clock, %s of this one", async (_label, offset) => {
    const serverTime = new Date(Date.now() + offset).toUTCString();
    wire.answer(new Response('{}', { status: 200, headers: { Date: serverTime } }));
    await apiRequest('GET', '/api/me', anyReply);
    // A Date header is to the second.
    expect(Math.abs(serverNow() - Date.now() - offset)).toBeLessThanOrEqual(1_000);
  });

  it.each([
    ['the request cannot be sent', () => new TypeError('Failed to fetch'), true],
    ['the reply body breaks off', () => () => brokenBody(200), true],
    ['the server answers an error', () => json({ error: { code: 'X', message: 'x' } }, 500), false],
    ['the server answers', () => json({}), false],
  ] as const)('the network-failure listeners hear of it when %s', async (_label, answer, heard) => {
    const starts: number[] = [];
    const stop = onNetworkFailure((startedAt) => starts.push(startedAt));
    const before = Date.now();
    wire.answer(answer());
    await apiRequest('GET', '/api/me', anyReply).catch(() => undefined);
    stop();
    expect(starts).toHaveLength(heard ? 1 : 0);
    if (heard) expect(starts[0]).toBeGreaterThanOrEqual(before);
  });

  it('the network-failure listeners hear nothing of a request its caller aborted', async () => {
    const starts: number[] = [];
    const stop = onNetworkFailure((startedAt) => starts.push(startedAt));
    const controller = new AbortController();
    controller.abort();
    await apiRequest('GET', '/api/me', anyReply, undefined, { signal: controller.signal }).catch(() => undefined);
    stop();
    expect(starts).toEqual([]);
  });
});

describe('apiUpload', () => {
  const photo = () => new File([new Uint8Array([1, 2, 3])], '照片 1.png', { type: 'image/png' });

  it('posts the file under its own name with the width and height parts', async () => {
    sessionStorage.setItem(TOKEN_KEY, 'tok');
    wire.answer(json({ upload: { id: 'up1', url: '/media/up1' } }));
    await expect(apiUpload(photo(), { width: 640, height: 480 })).resolves.toEqual({ id: 'up1' });
    const request = wire.last();
    expect(request.url).toBe(`${MESSAGING_BASE_URL}/api/uploads`);
    expect(request.method).toBe('POST');
    // The multipart encoder sets the content type with its boundary.
    expect(request.headers).toEqual({ Authorization: 'Bearer tok' });
    const form = request.body as FormData;
    const file = form.get('file') as File;
    expect([file.name, file.type, file.size]).toEqual(['照片 1.png', 'image/png', 3]);
    expect([form.get('width'), form.get('height')]).toEqual(['640', '480']);
  });

  it('sends neither size part without a size, and the bound token when given', async () => {
    sessionStorage.setItem(TOKEN_KEY, 'current');
    wire.answer(json({ upload: { id: 'up2' } }));
    await apiUpload(photo(), undefined, { token: 'bound' });
    const form = wire.last().body as FormData;
    expect([...form.keys()]).toEqual(['file']);
    expect(wire.last().headers).toEqual({ Authorization: 'Bearer bound' });
  });

  it('maps failures like every request', async () => {
    wire.answer(json({ error: { code: 'TOO_LARGE', message: '文件过大' } }, 413), new TypeError('offline'));
    const refused = await failure(apiUpload(photo()));
    expect([refused.status, refused.code, refused.message]).toEqual([413, 'TOO_LARGE', '文件过大']);
    expect((await failure(apiUpload(photo()))).code).toBe('NETWORK_ERROR');
  });

  it.each([
    ['no body', () => new Response(null, { status: 204 })],
    ['no upload member', () => json({ ok: true })],
    ['an upload without an id', () => json({ upload: {} }, 201)],
    ['an id that is a number', () => json({ upload: { id: 7 } })],
    ['an id that names an inherited member', () => json({ upload: { id: '__proto__' } })],
  ])('fails a 2xx reply with %s, since nothing could refer to the file', async (_label, answer) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    wire.answer(answer);
    const error = await failure(apiUpload(photo()));
    expect(error.code).toBe('UNKNOWN');
  });
});
