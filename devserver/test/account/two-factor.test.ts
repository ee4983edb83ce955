import { beforeEach, describe, expect, it } from 'vitest';
import { totp } from '../../src/index.js';
import { bearer, control, jsonOf, useDevServer } from '../harness.js';
import {
  accountUser,
  advanceClock,
  cookieHeader,
  liveCookie,
  setAccountUser,
  signInByEmail,
  signInByUsername,
  trustCookieOf,
  verifyTotp,
  type AccountReply,
  SCRYPT_BOUND_TIMEOUT_MS,
} from './account-client.js';

const THIRTY_DAYS_S = 30 * 24 * 60 * 60;

describe('totp', () => {
  // RFC 6238 appendix B, SHA-1 rows, cut to six digits; the secret is "12345678901234567890".
  const secret = 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ';
  it.each([
    [59, '287082'],
    [1111111109, '081804'],
    [1111111111, '050471'],
    [1234567890, '005924'],
    [2000000000, '279037'],
    [20000000000, '353130'],
  ])('at %i s gives %s', (seconds, code) => {
    expect(totp(secret, seconds * 1000)).toBe(code);
  });

  it('reads the secret in any case and with spaces', () => {
    expect(totp('gezd gnbv gy3t qojq gezd gnbv gy3t qojq', 59_000)).toBe('287082');
  });
});

describe('two-step verification', { timeout: SCRYPT_BOUND_TIMEOUT_MS }, () => {
  const harness = useDevServer({ testMode: true });
  const server = () => harness.server;

  /** A code for the user at the server's clock, `stepsAhead` steps later. */
  async function codeFor(userId: string, stepsAhead = 0): Promise<string> {
    const { totpSecret, now } = await accountUser(server(), userId);
    return totp(totpSecret, now + stepsAhead * 30_000);
  }

  async function challenge(trustCookie?: string): Promise<AccountReply> {
    const reply = await signInByUsername(server(), 'linxiaoyu', 'xiaoyu123', trustCookie);
    expect(reply.status).toBe(200);
    return reply;
  }

  async function signInTrusting(): Promise<string> {
    const pending = await challenge();
    const verified = await verifyTotp(server(), cookieHeader(pending.setCookies), await codeFor('u_lin'), true);
    expect(verified.status).toBe(200);
    return liveCookie(trustCookieOf(verified.setCookies)!)!;
  }

  it('asks the demo two-step user for a code from the published secret', async () => {
    const record = await accountUser(server(), 'u_zhou');
    expect(record).toMatchObject({ twoFactorEnabled: true, totpSecret: 'NUVIKDEMOZHOUMENGQITWOSTEPSECRET' });
    const reply = await signInByEmail(server(), 'zhou.mengqi@example.com', 'mengqi123');
    expect(reply.json).toEqual({ twoFactorRedirect: true });
  });

  describe('with two-step on', () => {
    beforeEach(async () => {
      await setAccountUser(server(), 'u_lin', { twoFactorEnabled: true });
      // Start one second into a time step, so no test's codes cross a step boundary.
      const { now } = await accountUser(server(), 'u_lin');
      await advanceClock(server(), 30_000 - (now % 30_000) + 1000);
    });

    it('answers the password with a redirect and a verification cookie, without a session', async () => {
      const reply = await challenge();
      expect(reply.json).toEqual({ twoFactorRedirect: true });
      expect(reply.headers.get('set-auth-token')).toBeNull();
      expect(reply.setCookies).toHaveLength(1);
      expect(reply.setCookies[0]).toMatch(/^account\.two_factor=[\w-]{32,}; Max-Age=600; Path=\/; HttpOnly; SameSite=Lax$/);
    });

    it('signs in with the code and the cookie, and clears the verification cookie', async () => {
      const pending = await challenge();
      const reply = await verifyTotp(server(), cookieHeader(pending.setCookies), await codeFor('u_lin'), false);
      expect(reply.status).toBe(200);
      const token = reply.headers.get('set-auth-token');
      expect(reply.json).toEqual({ token, user: expect.objectContaining({ id: 'u_lin' }) });
      expect(reply.setCookies).toEqual(['account.two_factor=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax']);
      const session = await jsonOf(await fetch(`${server().accountUrl}/api/auth/get-session`, { headers: bearer(token!) }));
      expect(session.user.id).toBe('u_lin');
    });

    it.each([
      ['the previous step', -1],
      ['the next step', 1],
    ])('accepts a code of %s for clock drift', async (_, steps) => {
      const pending = await challenge();
      const reply = await verifyTotp(server(), cookieHeader(pending.setCookies), await codeFor('u_lin', steps), false);
      expect(reply.status).toBe(200);
    });

    it.each([
      ['a code two steps old', async () => codeFor('u_lin', -2)],
      ['letters', async () => 'abcdef'],
      ['five digits', async () => (await codeFor('u_lin')).slice(1)],
    ])('refuses %s as INVALID_CODE and lets the user type again', async (_, wrongCode) => {
      const cookie = cookieHeader((await challenge()).setCookies);
      const refused = await verifyTotp(server(), cookie, await wrongCode(), false);
      expect(refused.status).toBe(401);
      expect(refused.json).toEqual({ code: 'INVALID_CODE', message: expect.any(String) });
      expect((await verifyTotp(server(), cookie, await codeFor('u_lin'), false)).status).toBe(200);
    });

    it('ends the verification after five wrong codes', async () => {
      const cookie = cookieHeader((await challenge()).setCookies);
      const codes: string[] = [];
      for (let attempt = 0; attempt < 5; attempt++) codes.push((await verifyTotp(server(), cookie, '000000', false)).json.code);
      expect(codes).toEqual(['INVALID_CODE', 'INVALID_CODE', 'INVALID_CODE', 'INVALID_CODE', 'TOO_MANY_ATTEMPTS_REQUEST_NEW_CODE']);
      const after = await verifyTotp(server(), cookie, await codeFor('u_lin'), false);
      expect(after.json.code).toBe('INVALID_TWO_FACTOR_COOKIE');
    });

    it('takes a code once: a second verification with it in the same step fails', async () => {
      const code = await codeFor('u_lin');
      expect((await verifyTotp(server(), cookieHeader((await challenge()).setCookies), code, false)).status).toBe(200);
      const replay = await verifyTotp(server(), cookieHeader((await challenge()).setCookies), code, false);
      expect(replay.json.code).toBe('INVALID_CODE');
      await advanceClock(server(), 30_000);
      expect((await verifyTotp(server(), cookieHeader((await challenge()).setCookies), await codeFor('u_lin'), false)).status).toBe(200);
    });

    it.each([
      ['no cookie', async () => ''],
      ['an unknown cookie', async () => 'account.two_factor=made-up'],
      ['a used cookie', async () => {
        const cookie = cookieHeader((await challenge()).setCookies);
        await verifyTotp(server(), cookie, await codeFor('u_lin'), false);
        await advanceClock(server(), 30_000);
        return cookie;
      }],
      ['a cookie past its ten minutes', async () => {
        const cookie = cookieHeader((await challenge()).setCookies);
        await advanceClock(server(), 600_000);
        return cookie;
      }],
      ['a cookie of a user who turned two-step off since', async () => {
        const cookie = cookieHeader((await challenge()).setCookies);
        await setAccountUser(server(), 'u_lin', { twoFactorEnabled: false });
        return cookie;
      }],
    ])('refuses %s as INVALID_TWO_FACTOR_COOKIE', async (_, cookieOf) => {
      const cookie = await cookieOf();
      const reply = await verifyTotp(server(), cookie, await codeFor('u_lin'), false);
      expect(reply.status).toBe(401);
      expect(reply.json.code).toBe('INVALID_TWO_FACTOR_COOKIE');
    });

    it.each([
      ['no code', { trustDevice: false }],
      ['a numeric code', { code: 123456, trustDevice: false }],
      ['a text trust flag', { code: '123456', trustDevice: 'yes' }],
    ])('refuses a body with %s', async (_, body) => {
      const cookie = cookieHeader((await challenge()).setCookies);
      const response = await fetch(`${server().accountUrl}/api/auth/two-factor/verify-totp`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Cookie: cookie },
        body: JSON.stringify(body),
      });
      expect(response.status).toBe(400);
      expect((await jsonOf(response)).code).toBe('VALIDATION_ERROR');
    });

    describe('trusting the device', () => {
      it('sets a 30-day cookie that skips the code at the next sign-in', async () => {
        const pending = await challenge();
        const verified = await verifyTotp(server(), cookieHeader(pending.setCookies), await codeFor('u_lin'), true);
        const trust = trustCookieOf(verified.setCookies)!;
        expect(trust).toMatch(new RegExp(`^account\\.trust_device=[\\w-]{32,}; Max-Age=${THIRTY_DAYS_S}; Path=/; HttpOnly; SameSite=Lax$`));
        expect((await accountUser(server(), 'u_lin')).trustedDevices).toHaveLength(1);

        const trusted = await signInByUsername(server(), 'linxiaoyu', 'xiaoyu123', liveCookie(trust));
        expect(trusted.json).toEqual({ token: trusted.headers.get('set-auth-token'), user: expect.objectContaining({ id: 'u_lin' }) });
        // The cookie is swapped for a fresh one; the old value is spent.
        const renewed = trustCookieOf(trusted.setCookies)!;
        expect(liveCookie(renewed)).not.toBe(liveCookie(trust));
        expect((await challenge(liveCookie(trust))).json).toEqual({ twoFactorRedirect: true });
        expect((await challenge(liveCookie(renewed))).json.token).toBeDefined();
      });

      it('still asks for the password', async () => {
        const trust = await signInTrusting();
        const reply = await signInByUsername(server(), 'linxiaoyu', 'wrong-password', trust);
        expect(reply.json.code).toBe('INVALID_USERNAME_OR_PASSWORD');
      });

      it('sets no trust cookie when the user did not ask for it', async () => {
        const pending = await challenge();
        const verified = await verifyTotp(server(), cookieHeader(pending.setCookies), await codeFor('u_lin'), false);
        expect(trustCookieOf(verified.setCookies)).toBeUndefined();
      });

      it('expires after 30 days: the code is asked again and the stale cookie is cleared', async () => {
        const trust = await signInTrusting();
        await advanceClock(server(), THIRTY_DAYS_S * 1000 - 60_000);
        const inTime = await challenge(trust);
        expect(inTime.json.token).toBeDefined();

        await advanceClock(server(), THIRTY_DAYS_S * 1000 + 60_000);
        const late = await challenge(liveCookie(trustCookieOf(inTime.setCookies)!));
        expect(late.json).toEqual({ twoFactorRedirect: true });
        expect(late.setCookies).toContain('account.trust_device=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax');
        // Only the verification cookie goes back with the code.
        expect(cookieHeader(late.setCookies)).toMatch(/^account\.two_factor=[\w-]+$/);
      });

      it('does not skip the code for another user, and keeps that user\'s cookie', async () => {
        const trust = await signInTrusting();
        await setAccountUser(server(), 'u_chen', { twoFactorEnabled: true });
        const other = await signInByUsername(server(), 'chenhaoran', 'haoran123', trust);
        expect(other.json).toEqual({ twoFactorRedirect: true });
        expect(trustCookieOf(other.setCookies)).toBeUndefined();
        expect((await challenge(trust)).json.token).toBeDefined();
      });
    });

    describe('errors a test lines up for the next verification', () => {
      it.each([
        [{ status: 423, code: 'ACCOUNT_TEMPORARILY_LOCKED', message: '账号已临时锁定' }, { code: 'ACCOUNT_TEMPORARILY_LOCKED', message: '账号已临时锁定' }],
        [{ status: 401, code: 'TOO_MANY_ATTEMPTS_REQUEST_NEW_CODE' }, { code: 'TOO_MANY_ATTEMPTS_REQUEST_NEW_CODE' }],
        [{ status: 401, code: 'INVALID_TWO_FACTOR_COOKIE' }, { code: 'INVALID_TWO_FACTOR_COOKIE' }],
        [{ status: 429 }, undefined],
        [{ status: 401 }, undefined],
        [{ status: 500, message: '内部错误' }, { message: '内部错误' }],
      ])('%j is answered as given, once', async (error, body) => {
        const cookie = cookieHeader((await challenge()).setCookies);
        await control(server().accountUrl, 'POST', '/__test/account/users/u_lin/next-error', { step: 'verify', ...error });
        const refused = await verifyTotp(server(), cookie, await codeFor('u_lin'), false);
        expect(refused.status).toBe(error.status);
        expect(refused.json).toEqual(body);
        expect((await verifyTotp(server(), cookie, await codeFor('u_lin'), false)).status).toBe(200);
      });
    });
  });
});
