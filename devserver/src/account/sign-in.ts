// Sign-in by e-mail or user name, and the second step with a one-time code. A device that
// passed the second step with "trust" on carries a cookie that skips it for 30 days.
import { jsonReply, type Reply, type RequestContext } from '../http.js';
import { toAccountUser, type StoredUser } from '../model.js';
import type { Router } from '../router.js';
import type { DevState } from '../state.js';
import { accountError, bodyFields, forcedErrorReply, invalidRequest } from './account-errors.js';
import { randomToken } from './account-state.js';
import {
  TRUST_DEVICE_COOKIE,
  TRUST_DEVICE_LIFETIME_MS,
  TWO_FACTOR_COOKIE,
  TWO_FACTOR_LIFETIME_MS,
  clearCookie,
  parseCookieHeader,
  setCookie,
} from './cookies.js';
import { verifyPassword } from './passwords.js';
import { matchingTotpStep } from './totp.js';

const MAX_CODE_FAILURES = 5;
const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

type IdentifierKind = 'email' | 'username';

const REFUSED: Record<IdentifierKind, [code: string, message: string]> = {
  email: ['INVALID_EMAIL_OR_PASSWORD', '邮箱或密码错误'],
  username: ['INVALID_USERNAME_OR_PASSWORD', '用户名或密码错误'],
};

function findUser(state: DevState, kind: IdentifierKind, identifier: string): StoredUser | undefined {
  const wanted = identifier.trim().toLowerCase();
  for (const user of state.users.values()) {
    if (user[kind].toLowerCase() === wanted) return user;
  }
  return undefined;
}

/** A new session: the token in the header and the body, with the cookies of this step. */
function signedIn(state: DevState, user: StoredUser, cookies: string[]): Reply {
  const { token } = state.createSession(user.id);
  const headers: Record<string, string | string[]> = { 'set-auth-token': token };
  if (cookies.length > 0) headers['Set-Cookie'] = cookies;
  return { ...jsonReply(200, { token, user: toAccountUser(user) }), headers };
}

function issueTrustCookie(state: DevState, userId: string): string {
  const value = randomToken();
  state.account.trustedDevices.set(value, { userId, expiresAt: state.account.now() + TRUST_DEVICE_LIFETIME_MS });
  return setCookie(TRUST_DEVICE_COOKIE, value, TRUST_DEVICE_LIFETIME_MS);
}

function nonEmptyText(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

async function signIn(state: DevState, kind: IdentifierKind, ctx: RequestContext): Promise<Reply> {
  const fields = bodyFields(ctx.body);
  const identifier = fields?.[kind];
  const password = fields?.password;
  if (!nonEmptyText(identifier) || !nonEmptyText(password)) return invalidRequest();
  if (kind === 'email' && !EMAIL_PATTERN.test(identifier.trim())) return accountError(400, 'INVALID_EMAIL', '邮箱格式不正确');

  const user = findUser(state, kind, identifier);
  const forced = user && state.account.takeForcedError('sign-in', user.id);
  if (forced) return forcedErrorReply(forced);
  if (!(await verifyPassword(password, user?.passwordHash)) || user === undefined) return accountError(401, ...REFUSED[kind]);

  const record = state.account.recordOf(user.id);
  if (!record.emailVerified) return accountError(403, 'EMAIL_NOT_VERIFIED', '邮箱尚未验证');
  if (!record.twoFactorEnabled) return signedIn(state, user, []);

  const cookies: string[] = [];
  const trustValue = parseCookieHeader(ctx.headers).get(TRUST_DEVICE_COOKIE);
  if (trustValue !== undefined) {
    const device = state.account.trustedDevices.get(trustValue);
    const live = device !== undefined && device.expiresAt > state.account.now();
    if (live && device.userId === user.id) {
      // Each trusted sign-in swaps the cookie for a fresh one with a full lifetime.
      state.account.trustedDevices.delete(trustValue);
      return signedIn(state, user, [issueTrustCookie(state, user.id)]);
    }
    if (!live) {
      state.account.trustedDevices.delete(trustValue);
      cookies.push(clearCookie(TRUST_DEVICE_COOKIE));
    }
  }

  const challenge = randomToken();
  state.account.challenges.set(challenge, { userId: user.id, expiresAt: state.account.now() + TWO_FACTOR_LIFETIME_MS, failures: 0 });
  cookies.unshift(setCookie(TWO_FACTOR_COOKIE, challenge, TWO_FACTOR_LIFETIME_MS));
  return { ...jsonReply(200, { twoFactorRedirect: true }), headers: { 'Set-Cookie': cookies } };
}

function verifyTotp(state: DevState, ctx: RequestContext): Reply {
  const fields = bodyFields(ctx.body);
  const code = fields?.code;
  const trustDevice = fields?.trustDevice ?? false;
  if (typeof code !== 'string' || typeof trustDevice !== 'boolean') return invalidRequest();

  const { account } = state;
  const challengeId = parseCookieHeader(ctx.headers).get(TWO_FACTOR_COOKIE) ?? '';
  const challenge = account.challenges.get(challengeId);
  const user = challenge && state.users.get(challenge.userId);
  if (challenge === undefined || user === undefined || challenge.expiresAt <= account.now() || !account.recordOf(user.id).twoFactorEnabled) {
    account.challenges.delete(challengeId);
    return accountError(401, 'INVALID_TWO_FACTOR_COOKIE', '验证已过期，请重新登录');
  }
  const forced = account.takeForcedError('verify', user.id);
  if (forced) return forcedErrorReply(forced);

  const record = account.recordOf(user.id);
  const step = matchingTotpStep(record.totpSecret, code.trim(), account.now());
  if (step === undefined || step <= record.lastTotpStep) {
    challenge.failures += 1;
    if (challenge.failures < MAX_CODE_FAILURES) return accountError(401, 'INVALID_CODE', '验证码错误');
    account.challenges.delete(challengeId);
    return accountError(401, 'TOO_MANY_ATTEMPTS_REQUEST_NEW_CODE', '验证码错误次数过多，请重新登录');
  }

  record.lastTotpStep = step;
  account.challenges.delete(challengeId);
  const cookies = [clearCookie(TWO_FACTOR_COOKIE)];
  if (trustDevice) cookies.push(issueTrustCookie(state, user.id));
  return signedIn(state, user, cookies);
}

export function addSignInRoutes(router: Router, state: DevState): void {
  router
    .post('/api/auth/sign-in/email', (ctx) => signIn(state, 'email', ctx))
    .post('/api/auth/sign-in/username', (ctx) => signIn(state, 'username', ctx))
    .post('/api/auth/two-factor/verify-totp', (ctx) => verifyTotp(state, ctx));
}
