import { isRecordValue } from '../messaging/api/read/reader';
import { AUTH_API_BASE } from './accountBase';
import { accountHttp, replyJson, type AccountHttp, type AccountReply } from './accountHttp';
import { readAccountUser, type AccountUser } from './accountUser';
import { trustCookieChange, verificationCookie } from './cookies';
import { NETWORK_FAILURE_TEXT, signInErrorText, verificationFailure } from './replyErrors';
import { secrets, type SecretStore } from './secrets';

// The sign-on protocol: sign-in, two-step verification, the session check and sign-out.

export type SignInResult =
  | { twoFactor: false; token: string; user: AccountUser }
  | { twoFactor: true; cookie: string };

export type SessionCheck = { status: 'valid'; user: AccountUser } | { status: 'invalid' } | { status: 'network' };

export class TotpError extends Error {
  readonly expired: boolean;

  constructor(message: string, expired: boolean) {
    super(message);
    this.name = 'TotpError';
    this.expired = expired;
  }
}

export interface AccountClient {
  requestSignIn(identifier: string, password: string): Promise<SignInResult>;
  verifyTotp(cookie: string, code: string, trustDevice: boolean): Promise<{ token: string; user: AccountUser }>;
  checkSession(token: string): Promise<SessionCheck>;
  requestSignOut(token: string): Promise<void>;
}

const JSON_HEADERS = { 'Content-Type': 'application/json' };

export const bearer = (token: string) => ({ Authorization: `Bearer ${token}` });

/** The members of a sign-in or verification reply besides its user; any of another type reads as absent. */
interface SignInReply {
  token: string;
  twoFactorRedirect: boolean;
}

function readSignInReply(body: unknown): SignInReply {
  if (!isRecordValue(body)) return { token: '', twoFactorRedirect: false };
  return {
    token: typeof body.token === 'string' ? body.token : '',
    twoFactorRedirect: typeof body.twoFactorRedirect === 'boolean' ? body.twoFactorRedirect : false,
  };
}

/** The issued token: the reply header wins over the body's. */
function issuedToken(reply: AccountReply, body: unknown): string | undefined {
  const header = reply.headers['set-auth-token'];
  if (header !== undefined && header !== '') return header;
  const { token } = readSignInReply(body);
  return token !== '' ? token : undefined;
}

export function createAccountClient(http: AccountHttp, store: Pick<SecretStore, 'trustCookie' | 'setTrustCookie'>) {
  const storeTrustCookie = (reply: AccountReply) => {
    const change = trustCookieChange(reply.setCookies ?? []);
    if (change !== undefined) store.setTrustCookie(change);
  };

  const client: AccountClient = {
    async requestSignIn(identifier, password) {
      const byEmail = identifier.includes('@');
      const headers: Record<string, string> = { ...JSON_HEADERS };
      const trusted = store.trustCookie();
      if (trusted !== null) headers.Cookie = trusted;
      const credentials = byEmail ? { email: identifier } : { username: identifier };
      let reply: AccountReply;
      try {
        reply = await http(
          'POST',
          `${AUTH_API_BASE}/${byEmail ? 'sign-in/email' : 'sign-in/username'}`,
          headers,
          JSON.stringify({ ...credentials, password, rememberMe: true }),
        );
      } catch {
        throw new Error(NETWORK_FAILURE_TEXT);
      }
      const body = replyJson(reply);
      if (!reply.ok) throw new Error(signInErrorText(reply.status, body));
      storeTrustCookie(reply);
      if (readSignInReply(body).twoFactorRedirect) {
        const cookie = verificationCookie(reply.setCookies ?? []);
        if (cookie === '') throw new Error('该账号已开启两步验证,请在桌面客户端或网页端登录');
        return { twoFactor: true, cookie };
      }
      const token = issuedToken(reply, body);
      if (token === undefined) throw new Error('登录成功但未获取到会话令牌,请稍后重试');
      const user = readAccountUser(body);
      if (user === undefined) throw new Error('登录成功但未获取到账号信息');
      return { twoFactor: false, token, user };
    },

    async verifyTotp(cookie, code, trustDevice) {
      let reply: AccountReply;
      try {
        reply = await http(
          'POST',
          `${AUTH_API_BASE}/two-factor/verify-totp`,
          { ...JSON_HEADERS, Cookie: cookie },
          JSON.stringify({ code, trustDevice }),
        );
      } catch {
        throw new TotpError(NETWORK_FAILURE_TEXT, false);
      }
      const body = replyJson(reply);
      if (!reply.ok) {
        const failure = verificationFailure(reply.status, body);
        throw new TotpError(failure.message, failure.expired);
      }
      storeTrustCookie(reply);
      const token = issuedToken(reply, body);
      if (token === undefined) throw new TotpError('验证成功但未获取到会话令牌,请稍后重试', true);
      const user = readAccountUser(body);
      if (user === undefined) throw new TotpError('验证成功但未获取到账号信息', true);
      return { token, user };
    },

    async checkSession(token) {
      let reply: AccountReply;
      try {
        reply = await http('GET', `${AUTH_API_BASE}/get-session`, bearer(token));
      } catch {
        return { status: 'network' };
      }
      if (reply.status >= 500) return { status: 'network' };
      if (!reply.ok) return { status: 'invalid' };
      const user = readAccountUser(replyJson(reply));
      return user === undefined ? { status: 'invalid' } : { status: 'valid', user };
    },

    async requestSignOut(token) {
      try {
        await http('POST', `${AUTH_API_BASE}/sign-out`, { ...JSON_HEADERS, ...bearer(token) }, '{}');
      } catch {
        // Signing out always completes on this machine.
      }
    },
  };
  return client;
}

export const { requestSignIn, verifyTotp, checkSession, requestSignOut } = createAccountClient(accountHttp, secrets);
