import { describe, expect, it } from 'vitest';
import { jsonReply, type RequestContext } from '../src/http.js';
import { Router, compilePattern, matchPattern } from '../src/router.js';

function request(method: string, path: string): Omit<RequestContext, 'params'> {
  return {
    server: 'messaging',
    method,
    path,
    query: new URLSearchParams(),
    headers: {},
    body: undefined,
    rawBody: Buffer.alloc(0),
  };
}

describe('path patterns', () => {
  it.each([
    ['/api/me', '/api/me', {}],
    ['/api/me', '/api/me/', undefined],
    ['/api/me', '/api/you', undefined],
    ['/api/users/:id', '/api/users/u_1', { id: 'u_1' }],
    ['/api/users/:id', '/api/users/', undefined],
    ['/api/users/:id', '/api/users/u_1/extra', undefined],
    ['/api/users/:id', '/api/users/%E6%9E%97%2F1', { id: '林/1' }],
    ['/api/conversations/:id/messages/:messageId', '/api/conversations/c_1/messages/m_2', { id: 'c_1', messageId: 'm_2' }],
    ['/api/avatar/:userId', '/api/avatar/u%20x', { userId: 'u x' }],
  ])('%s against %s', (pattern, path, params) => {
    expect(matchPattern(compilePattern(pattern), path)).toEqual(params);
  });

  it.each(['api/me', '/api/:', '/api/:1x'])('refuses the pattern %s', (pattern) => {
    expect(() => compilePattern(pattern)).toThrow();
  });
});

describe('Router', () => {
  const named = (name: string) => () => jsonReply(200, { name });

  async function routed(router: Router, method: string, path: string): Promise<unknown> {
    const reply = await router.dispatch(request(method, path));
    return reply.body.kind === 'json' ? reply.body.value : undefined;
  }

  it.each([
    ['param route added first', ['/api/users/:id', '/api/users/search']],
    ['literal route added first', ['/api/users/search', '/api/users/:id']],
  ])('prefers the literal segment whatever the order (%s)', async (_, patterns) => {
    const router = new Router();
    for (const pattern of patterns) router.get(pattern, named(pattern));
    expect(await routed(router, 'GET', '/api/users/search')).toEqual({ name: '/api/users/search' });
    expect(await routed(router, 'GET', '/api/users/u_1')).toEqual({ name: '/api/users/:id' });
  });

  it('decides by the first segment where the patterns differ', async () => {
    const router = new Router().get('/api/:kind/list', named('param first')).get('/api/groups/:id', named('literal first'));
    expect(await routed(router, 'GET', '/api/groups/list')).toEqual({ name: 'literal first' });
    expect(await routed(router, 'GET', '/api/friends/list')).toEqual({ name: 'param first' });
  });

  it('passes decoded parameters to the handler', async () => {
    const router = new Router().get('/api/users/:id', (ctx) => jsonReply(200, ctx.params));
    expect(await routed(router, 'GET', '/api/users/%E6%9E%97')).toEqual({ id: '林' });
  });

  it('answers 405 with the allowed methods, 404 for unknown paths, 400 for a malformed escape', async () => {
    const router = new Router().get('/api/me', named('get')).add('PATCH', '/api/me', named('patch'));
    const notAllowed = await router.dispatch(request('DELETE', '/api/me'));
    expect(notAllowed).toMatchObject({ status: 405, headers: { Allow: 'GET, PATCH' } });
    expect(notAllowed.body).toEqual({ kind: 'json', value: { error: { code: 'METHOD_NOT_ALLOWED', message: expect.any(String) } } });
    expect(await router.dispatch(request('GET', '/api/nothing'))).toMatchObject({
      status: 404,
      body: { value: { error: { code: 'NOT_FOUND' } } },
    });
    const withParam = new Router().get('/api/users/:id', named('user'));
    await expect(withParam.dispatch(request('GET', '/api/users/%E6'))).rejects.toMatchObject({ status: 400, code: 'INVALID_PATH' });
  });

  it('matches methods without regard to case', async () => {
    const router = new Router().add('post', '/api/x', named('x'));
    expect(await routed(router, 'POST', '/api/x')).toEqual({ name: 'x' });
  });
});
