import { describe, expect, it } from 'vitest';
import { bearer, control, jsonOf, signIn, useDevServer } from './harness.js';

describe('GET /api/me and GET /api/auth/get-session', () => {
  const harness = useDevServer({ testMode: true });

  it('gives the signed-in user as the messaging server knows it', async () => {
    const token = await signIn(harness.server, 'u_chen');
    const response = await fetch(`${harness.server.messagingUrl}/api/me`, { headers: bearer(token) });
    expect(response.status).toBe(200);
    expect(response.headers.get('content-type')).toMatch(/^application\/json/);
    const { user } = await jsonOf(response);
    expect(user).toEqual({
      id: 'u_chen',
      name: '陈浩然',
      username: 'chenhaoran',
      displayUsername: 'ChenHaoran',
      email: 'chen.haoran@example.com',
      avatarColor: '#22a06b',
      online: false,
      signature: '代码写完，记得提交。',
      title: '前端工程师',
      department: '研发部',
      mobile: '13800000002',
      city: '杭州',
    });
  });

  it.each([
    ['no Authorization header', {}],
    ['an unknown token', { Authorization: 'Bearer not-a-token' }],
    ['another scheme', { Authorization: 'Basic dTpw' }],
    ['an empty bearer', { Authorization: 'Bearer ' }],
  ])('refuses /api/me with %s as UNAUTHORIZED', async (_, headers: Record<string, string>) => {
    const response = await fetch(`${harness.server.messagingUrl}/api/me`, { headers });
    expect(response.status).toBe(401);
    expect(await jsonOf(response)).toEqual({ error: { code: 'UNAUTHORIZED', message: expect.any(String) } });
  });

  it('accepts the scheme in any case', async () => {
    const token = await signIn(harness.server, 'u_lin');
    const response = await fetch(`${harness.server.messagingUrl}/api/me`, { headers: { Authorization: `bearer ${token}` } });
    expect(response.status).toBe(200);
  });

  it('gives the session and the account user for a valid token', async () => {
    const token = await signIn(harness.server, 'u_zhou');
    const response = await fetch(`${harness.server.accountUrl}/api/auth/get-session`, { headers: bearer(token) });
    expect(response.status).toBe(200);
    const body = await jsonOf(response);
    expect(body.user).toEqual({
      id: 'u_zhou',
      name: '周梦琪',
      username: 'zhoumengqi',
      displayUsername: 'ZhouMengqi',
      email: 'zhou.mengqi@example.com',
      image: null,
    });
    expect(body.session).toMatchObject({ token, userId: 'u_zhou' });
    expect(body.session.expiresAt > body.session.createdAt).toBe(true);
    expect(JSON.stringify(body)).not.toContain('mengqi123');
  });

  it.each([
    ['no token', {}],
    ['an unknown token', { Authorization: 'Bearer not-a-token' }],
  ])('answers get-session with %s by a 2xx reply without a user', async (_, headers: Record<string, string>) => {
    const response = await fetch(`${harness.server.accountUrl}/api/auth/get-session`, { headers });
    expect(response.status).toBe(200);
    expect(await jsonOf(response)).toBeNull();
  });

  it('keeps each server to its own routes, with JSON 404 and 405 replies', async () => {
    const cases: [string, string, number, string][] = [
      [harness.server.accountUrl, '/api/me', 404, 'NOT_FOUND'],
      [harness.server.messagingUrl, '/api/auth/get-session', 404, 'NOT_FOUND'],
      [harness.server.messagingUrl, '/', 404, 'NOT_FOUND'],
    ];
    for (const [base, path, status, code] of cases) {
      const response = await fetch(base + path);
      expect(response.status).toBe(status);
      expect((await jsonOf(response)).error.code).toBe(code);
    }
    const response = await fetch(`${harness.server.messagingUrl}/api/me`, { method: 'DELETE' });
    expect(response.status).toBe(405);
    expect(response.headers.get('allow')).toBe('GET, PATCH');
    expect((await jsonOf(response)).error.code).toBe('METHOD_NOT_ALLOWED');
  });

  it('refuses a JSON body that does not parse and one past the size limit', async () => {
    const broken = await fetch(`${harness.server.messagingUrl}/__test/push`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '{"userId":',
    });
    expect(broken.status).toBe(400);
    expect((await jsonOf(broken)).error.code).toBe('INVALID_JSON');

    const huge = await fetch(`${harness.server.messagingUrl}/api/me`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ text: 'x'.repeat(2 * 1024 * 1024) }),
    });
    expect(huge.status).toBe(413);
    expect((await jsonOf(huge)).error.code).toBe('PAYLOAD_TOO_LARGE');
    // The connection survives for the next request.
    expect((await control(harness.server.messagingUrl, 'GET', '/api/me')).status).toBe(401);
  });
});
