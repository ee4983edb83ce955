import { describe, expect, it } from 'vitest';
import { AUTH_API_BASE } from './accountBase';
import { createAccountClient, TotpError } from './accountClient';
import type { AccountHttp, AccountReply } from './accountHttp';

interface Sent {
  method: string;
  url: string;
  headers: Record<string, string>;
  body?: string;
}

const USER = { id: 'u_1', name: '林晓雨', username: 'linxiaoyu', displayUsername: 'LinXiaoyu', email: 'l@x.cn', image: null };

function reply(status: number, body: unknown, extra: Partial<AccountReply> = {}): AccountReply {
  return {
    status,
    ok: status >= 200 && status < 300,
    headers: {},
    setCookies: [],
    body: body === undefined ? '' : typeof body === 'string' ? body : JSON.stringify(body),
    ...extra,
  };
}

function wire(answer: (sent: Sent) => AccountReply | Error, trustCookie: string | null = null) {
  const sent: Sent[] = [];
  const http: AccountHttp = async (method, url, headers, body) => {
    const request = { method, url, headers, body };
    sent.push(request);
    const answered = answer(request);
    if (answered instanceof Error) throw answered;
    return answered;
  };
  const store = {
    cookie: trustCookie,
    trustCookie() {
      return this.cookie;
    },
    setTrustCookie(value: string | null) {
      this.cookie = value;
    },
  };
  return { sent, store, client: createAccountClient(http, store) };
}

async function rejection(promise: Promise<unknown>): Promise<Error> {
  return promise.then(
    () => {
      throw new Error('expected a failure');
    },
    (error: Error) => error,
  );
}

describe('requestSignIn', () => {
  it.each<[string, string, unknown]>([
    ['an identifier with "@" signs in by e-mail, valid address or not', 'not@an-address', { email: 'not@an-address' }],
    ['one without signs in by user name', 'linxiaoyu', { username: 'linxiaoyu' }],
  ])('%s', async (_name, identifier, credentials) => {
    const { sent, client } = wire(() => reply(200, { token: 'body-tok', user: USER }));
    await client.requestSignIn(identifier, 'pw');
    const path = 'email' in (credentials as object) ? 'sign-in/email' : 'sign-in/username';
    expect(sent[0]).toEqual({
      method: 'POST',
      url: `${AUTH_API_BASE}/${path}`,
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ ...(credentials as object), password: 'pw', rememberMe: true }),
    });
  });

  it('the token header wins over a token in the body', async () => {
    const { client } = wire(() => reply(200, { token: 'body-tok', user: USER }, { headers: { 'set-auth-token': 'hdr-tok' } }));
    expect(await client.requestSignIn('a@b', 'pw')).toEqual({ twoFactor: false, token: 'hdr-tok', user: USER });
  });

  it('sends the stored trust-device cookie and keeps the one the reply renews', async () => {
    const { sent, store, client } = wire(
      () => reply(200, { user: USER }, { headers: { 'set-auth-token': 't' }, setCookies: ['nv.trust_device=new; Max-Age=2592000'] }),
      'nv.trust_device=old',
    );
    await client.requestSignIn('a@b', 'pw');
    expect(sent[0]?.headers.Cookie).toBe('nv.trust_device=old');
    expect(store.cookie).toBe('nv.trust_device=new');
  });

  it('a reply that expires the trust-device cookie removes it', async () => {
    const { store, client } = wire(
      () => reply(200, { token: 't', user: USER }, { setCookies: ['nv.trust_device=; Max-Age=0'] }),
      'nv.trust_device=old',
    );
    await client.requestSignIn('a@b', 'pw');
    expect(store.cookie).toBeNull();
  });

  it('a two-step redirect hands back the live cookies of the reply', async () => {
    const { client } = wire(() =>
      reply(200, { twoFactorRedirect: true }, { setCookies: ['nv.two_factor=abc; HttpOnly', 'nv.old=; Max-Age=0'] }),
    );
    expect(await client.requestSignIn('a@b', 'pw')).toEqual({ twoFactor: true, cookie: 'nv.two_factor=abc' });
  });

  it.each<[string, AccountReply | Error, string]>([
    ['a transport failure', new Error('offline'), '无法连接认证服务器,请检查网络'],
    ['a refusal', reply(401, { code: 'INVALID_EMAIL_OR_PASSWORD', message: 'Invalid' }), '账号或密码错误'],
    ['a two-step redirect without cookies (plain browser)', reply(200, { twoFactorRedirect: true }, { setCookies: undefined }), '该账号已开启两步验证,请在桌面客户端或网页端登录'],
    ['no token', reply(200, { user: USER }), '登录成功但未获取到会话令牌,请稍后重试'],
    ['a token that is no text', reply(200, { token: { value: 't' }, twoFactorRedirect: 'yes', user: USER }), '登录成功但未获取到会话令牌,请稍后重试'],
    ['no user', reply(200, { token: 't' }), '登录成功但未获取到账号信息'],
    ['a user that is no object', reply(200, { token: 't', user: 'u_1' }), '登录成功但未获取到账号信息'],
    ['a body that is not JSON', reply(200, '<html>', { headers: { 'set-auth-token': 't' } }), '登录成功但未获取到账号信息'],
  ])('%s fails with its text', async (_name, answer, text) => {
    const { client } = wire(() => answer);
    expect((await rejection(client.requestSignIn('a@b', 'pw'))).message).toBe(text);
  });

  it('a refused sign-in leaves the trust-device cookie alone', async () => {
    const { store, client } = wire(
      () => reply(401, {}, { setCookies: ['nv.trust_device=; Max-Age=0'] }),
      'nv.trust_device=old',
    );
    await rejection(client.requestSignIn('a@b', 'pw'));
    expect(store.cookie).toBe('nv.trust_device=old');
  });
});

describe('verifyTotp', () => {
  it('sends the code with the verification cookie and stores a trusted device', async () => {
    const { sent, store, client } = wire(() =>
      reply(200, { token: 't2', user: USER }, { setCookies: ['nv.trust_device=dev1; Max-Age=2592000'] }),
    );
    expect(await client.verifyTotp('nv.two_factor=abc', '123456', true)).toEqual({ token: 't2', user: USER });
    expect(sent[0]).toEqual({
      method: 'POST',
      url: `${AUTH_API_BASE}/two-factor/verify-totp`,
      headers: { 'Content-Type': 'application/json', Cookie: 'nv.two_factor=abc' },
      body: '{"code":"123456","trustDevice":true}',
    });
    expect(store.cookie).toBe('nv.trust_device=dev1');
  });

  it.each<[string, AccountReply | Error, string, boolean]>([
    ['a transport failure', new Error('offline'), '无法连接认证服务器,请检查网络', false],
    ['a wrong code', reply(400, { code: 'INVALID_CODE' }), '验证码错误,请重试', false],
    ['a stale cookie', reply(401, { code: 'INVALID_TWO_FACTOR_COOKIE' }), '验证已失效,请重新登录', true],
    ['no token', reply(200, { user: USER }), '验证成功但未获取到会话令牌,请稍后重试', true],
    ['no user', reply(200, { token: 't' }), '验证成功但未获取到账号信息', true],
  ])('%s throws a TotpError', async (_name, answer, message, expired) => {
    const { client } = wire(() => answer);
    const error = await rejection(client.verifyTotp('c=1', '000000', false));
    expect(error).toBeInstanceOf(TotpError);
    expect(error.name).toBe('TotpError');
    expect({ message: error.message, expired: (error as TotpError).expired }).toEqual({ message, expired });
  });
});

describe('checkSession and requestSignOut', () => {
  it.each<[string, AccountReply | Error, string]>([
    ['a user', reply(200, { session: {}, user: USER }), 'valid'],
    ['no user (null body)', reply(200, 'null'), 'invalid'],
    ['a 401', reply(401, { code: 'UNAUTHORIZED' }), 'invalid'],
    ['a 503', reply(503, undefined), 'network'],
    ['a 500', reply(500, { message: 'x' }), 'network'],
    ['a transport failure', new Error('offline'), 'network'],
  ])('%s gives %s', async (_name, answer, status) => {
    const { sent, client } = wire(() => answer);
    expect((await client.checkSession('tok')).status).toBe(status);
    expect(sent[0]).toMatchObject({ method: 'GET', url: `${AUTH_API_BASE}/get-session`, headers: { Authorization: 'Bearer tok' } });
  });

  it('signing out posts "{}" with the token and swallows every failure', async () => {
    const { sent, client } = wire(() => new Error('offline'));
    await expect(client.requestSignOut('tok')).resolves.toBeUndefined();
    expect(sent[0]).toEqual({
      method: 'POST',
      url: `${AUTH_API_BASE}/sign-out`,
      headers: { 'Content-Type': 'application/json', Authorization: 'Bearer tok' },
      body: '{}',
    });
  });
});
