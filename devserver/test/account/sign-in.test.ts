import { describe, expect, it } from 'vitest';
import { bearer, control, jsonOf, useDevServer } from '../harness.js';
import { SCRYPT_BOUND_TIMEOUT_MS, postJson, setAccountUser, signInByEmail, signInByUsername } from './account-client.js';

const LIN_USER = {
  id: 'u_lin',
  name: '林晓雨',
  username: 'linxiaoyu',
  displayUsername: 'LinXiaoyu',
  email: 'lin.xiaoyu@example.com',
  image: null,
};

describe('sign-in by e-mail and by user name', { timeout: SCRYPT_BOUND_TIMEOUT_MS }, () => {
  const harness = useDevServer({ testMode: true });

  it.each([
    ['e-mail', () => signInByEmail(harness.server, 'lin.xiaoyu@example.com', 'xiaoyu123')],
    ['user name', () => signInByUsername(harness.server, 'linxiaoyu', 'xiaoyu123')],
    ['e-mail in other case with spaces', () => signInByEmail(harness.server, ' Lin.Xiaoyu@Example.com ', 'xiaoyu123')],
    ['user name in other case', () => signInByUsername(harness.server, 'LinXiaoyu', 'xiaoyu123')],
  ])('by %s gives a token in the header and the body, and the account user', async (_, send) => {
    const reply = await send();
    expect(reply.status).toBe(200);
    const token = reply.headers.get('set-auth-token');
    expect(token).toMatch(/^[\w-]{32,}$/);
    expect(reply.json).toEqual({ token, user: LIN_USER });
    expect(reply.json.twoFactorRedirect).toBeUndefined();
    expect(reply.setCookies).toEqual([]);

    const session = await jsonOf(await fetch(`${harness.server.accountUrl}/api/auth/get-session`, { headers: bearer(token!) }));
    expect(session.user).toEqual(LIN_USER);
    const me = await fetch(`${harness.server.messagingUrl}/api/me`, { headers: bearer(token!) });
    expect(me.status).toBe(200);
  });

  it('issues a new session at every sign-in', async () => {
    const first = await signInByUsername(harness.server, 'chenhaoran', 'haoran123');
    const second = await signInByUsername(harness.server, 'chenhaoran', 'haoran123');
    expect(first.json.token).not.toBe(second.json.token);
  });

  it('exposes the token header to the page across origins', async () => {
    const response = await fetch(`${harness.server.accountUrl}/api/auth/sign-in/email`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Origin: 'nuvik://localhost' },
      body: JSON.stringify({ email: 'lin.xiaoyu@example.com', password: 'xiaoyu123', rememberMe: true }),
    });
    expect(response.headers.get('access-control-expose-headers')).toContain('set-auth-token');
  });

  it.each([
    ['a wrong password by e-mail', '/api/auth/sign-in/email', { email: 'lin.xiaoyu@example.com', password: 'haoran123' }, 401, 'INVALID_EMAIL_OR_PASSWORD'],
    ['an unknown e-mail', '/api/auth/sign-in/email', { email: 'nobody@example.com', password: 'xiaoyu123' }, 401, 'INVALID_EMAIL_OR_PASSWORD'],
    ['a wrong password by user name', '/api/auth/sign-in/username', { username: 'linxiaoyu', password: 'XIAOYU123' }, 401, 'INVALID_USERNAME_OR_PASSWORD'],
    ['an unknown user name', '/api/auth/sign-in/username', { username: 'nobody', password: 'xiaoyu123' }, 401, 'INVALID_USERNAME_OR_PASSWORD'],
    ['an e-mail that is no address', '/api/auth/sign-in/email', { email: 'lin@', password: 'xiaoyu123' }, 400, 'INVALID_EMAIL'],
    ['a user name sent to the e-mail path', '/api/auth/sign-in/email', { email: 'linxiaoyu', password: 'xiaoyu123' }, 400, 'INVALID_EMAIL'],
    ['no password', '/api/auth/sign-in/email', { email: 'lin.xiaoyu@example.com' }, 400, 'VALIDATION_ERROR'],
    ['an empty password', '/api/auth/sign-in/username', { username: 'linxiaoyu', password: '' }, 400, 'VALIDATION_ERROR'],
    ['a number as user name', '/api/auth/sign-in/username', { username: 7, password: 'xiaoyu123' }, 400, 'VALIDATION_ERROR'],
    ['an array body', '/api/auth/sign-in/username', [], 400, 'VALIDATION_ERROR'],
  ])('refuses %s', async (_, path, body, status, code) => {
    const reply = await postJson(harness.server, path, body);
    expect(reply.status).toBe(status);
    expect(reply.json).toEqual({ code, message: expect.stringMatching(/\S/) });
    expect(reply.headers.get('set-auth-token')).toBeNull();
  });

  it('answers INVALID_JSON for a body that does not parse', async () => {
    const reply = await postJson(harness.server, '/api/auth/sign-in/email', '{"email":');
    expect(reply.status).toBe(400);
    expect(reply.json.error.code).toBe('INVALID_JSON');
  });

  it('refuses an account whose e-mail is not verified, only after the password fits', async () => {
    await setAccountUser(harness.server, 'u_lin', { emailVerified: false });
    expect((await signInByEmail(harness.server, 'lin.xiaoyu@example.com', 'wrong-password')).json.code).toBe('INVALID_EMAIL_OR_PASSWORD');
    const reply = await signInByEmail(harness.server, 'lin.xiaoyu@example.com', 'xiaoyu123');
    expect(reply.status).toBe(403);
    expect(reply.json.code).toBe('EMAIL_NOT_VERIFIED');
    await setAccountUser(harness.server, 'u_lin', { emailVerified: true });
    expect((await signInByEmail(harness.server, 'lin.xiaoyu@example.com', 'xiaoyu123')).status).toBe(200);
  });

  describe('errors a test lines up for the next sign-in of a user', () => {
    const forced = (error: object) => control(harness.server.accountUrl, 'POST', '/__test/account/users/u_lin/next-error', { step: 'sign-in', ...error });

    it.each([
      [{ status: 401, code: 'INVALID_EMAIL_OR_PASSWORD', message: '邮箱或密码错误' }, { code: 'INVALID_EMAIL_OR_PASSWORD', message: '邮箱或密码错误' }],
      [{ status: 401, code: 'INVALID_USERNAME_OR_PASSWORD' }, { code: 'INVALID_USERNAME_OR_PASSWORD' }],
      [{ status: 404, code: 'USER_NOT_FOUND', message: '用户不存在' }, { code: 'USER_NOT_FOUND', message: '用户不存在' }],
      [{ status: 401, code: 'INVALID_PASSWORD' }, { code: 'INVALID_PASSWORD' }],
      [{ status: 403, code: 'EMAIL_NOT_VERIFIED' }, { code: 'EMAIL_NOT_VERIFIED' }],
      [{ status: 400, code: 'TOO_MANY_REQUESTS' }, { code: 'TOO_MANY_REQUESTS' }],
      [{ status: 429 }, undefined],
      [{ status: 401 }, undefined],
      [{ status: 503, message: '服务维护中' }, { message: '服务维护中' }],
      [{ status: 502 }, undefined],
    ])('%j is answered as given, once, whatever the password', async (error, body) => {
      expect((await forced(error)).status).toBe(200);
      const refused = await signInByUsername(harness.server, 'linxiaoyu', 'not-the-password');
      expect(refused.status).toBe(error.status);
      expect(refused.json).toEqual(body);
      expect((await signInByEmail(harness.server, 'lin.xiaoyu@example.com', 'xiaoyu123')).status).toBe(200);
    });

    it('leaves the sign-in of other users alone', async () => {
      await forced({ status: 429 });
      expect((await signInByUsername(harness.server, 'chenhaoran', 'haoran123')).status).toBe(200);
      expect((await signInByUsername(harness.server, 'linxiaoyu', 'xiaoyu123')).status).toBe(429);
    });
  });
});
