import { describe, expect, it } from 'vitest';
import { control, useDevServer } from '../harness.js';
import { SCRYPT_BOUND_TIMEOUT_MS, accountUser, advanceClock, setAccountUser, signInByUsername } from './account-client.js';

describe('account test controls', { timeout: SCRYPT_BOUND_TIMEOUT_MS }, () => {
  const harness = useDevServer({ testMode: true });
  const account = () => harness.server.accountUrl;

  it('describe a user: two-step off with a base32 secret, e-mail verified, no trusted device, the clock', async () => {
    const before = Date.now();
    const record = await accountUser(harness.server, 'u_lin');
    expect(record).toEqual({
      userId: 'u_lin',
      twoFactorEnabled: false,
      totpSecret: expect.stringMatching(/^[A-Z2-7]{32}$/),
      emailVerified: true,
      trustedDevices: [],
      now: expect.any(Number),
    });
    expect(record.now).toBeGreaterThanOrEqual(before);
  });

  it('are served on the messaging listener too', async () => {
    const { status } = await control(harness.server.messagingUrl, 'GET', '/__test/account/users/u_chen');
    expect(status).toBe(200);
  });

  it('keep the secret when two-step is switched, and reset brings the seed back', async () => {
    const { totpSecret } = await accountUser(harness.server, 'u_lin');
    const on = await setAccountUser(harness.server, 'u_lin', { twoFactorEnabled: true, emailVerified: false });
    expect(on).toMatchObject({ twoFactorEnabled: true, emailVerified: false, totpSecret });
    await control(account(), 'POST', '/__test/account/users/u_lin/next-error', { step: 'sign-in', status: 503 });
    const later = await advanceClock(harness.server, 3_600_000);
    expect(later - Date.now()).toBeGreaterThan(3_500_000);

    await control(account(), 'POST', '/__test/reset');
    const after = await accountUser(harness.server, 'u_lin');
    expect(after).toMatchObject({ twoFactorEnabled: false, emailVerified: true });
    expect(after.totpSecret).not.toBe(totpSecret);
    expect(Math.abs(after.now - Date.now())).toBeLessThan(60_000);
    expect((await signInByUsername(harness.server, 'linxiaoyu', 'xiaoyu123')).status).toBe(200);
  });

  it.each([
    ['GET', '/__test/account/users/u_nobody', undefined, 404],
    ['POST', '/__test/account/users/u_lin', { twoFactorEnabled: 'yes' }, 400],
    ['POST', '/__test/account/users/u_lin', [], 400],
    ['POST', '/__test/account/users/u_lin/next-error', { step: 'sign-out', status: 500 }, 400],
    ['POST', '/__test/account/users/u_lin/next-error', { step: 'verify', status: 200 }, 400],
    ['POST', '/__test/account/users/u_lin/next-error', { step: 'verify', status: 500, code: 5 }, 400],
    ['POST', '/__test/account/users/u_nobody/next-error', { step: 'verify', status: 500 }, 404],
    ['POST', '/__test/account/clock', { advanceMs: -1 }, 400],
    ['POST', '/__test/account/clock', { advanceMs: 1.5 }, 400],
  ])('refuse %s %s %j with %i', async (method, path, body, status) => {
    expect((await control(account(), method, path, body)).status).toBe(status);
  });
});

describe('account test controls outside test mode', () => {
  const harness = useDevServer();

  it('do not exist', async () => {
    expect((await control(harness.server.accountUrl, 'GET', '/__test/account/users/u_lin')).status).toBe(404);
    expect((await control(harness.server.accountUrl, 'POST', '/__test/account/clock', { advanceMs: 1 })).status).toBe(404);
  });
});
