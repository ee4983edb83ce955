import { describe, expect, it } from 'vitest';
import { demoTwoStepCodes } from '../../src/two-step-code.js';
import { useDevServer } from '../harness.js';
import { cookieHeader, signInByUsername, verifyTotp, SCRYPT_BOUND_TIMEOUT_MS } from './account-client.js';

describe('the demo two-step code command', { timeout: SCRYPT_BOUND_TIMEOUT_MS }, () => {
  const harness = useDevServer({ seed: 'demo' });

  it('prints the code a demo server takes for 周梦琪', async () => {
    const pending = await signInByUsername(harness.server, 'zhoumengqi', 'mengqi123');
    expect(pending.json).toMatchObject({ twoFactorRedirect: true });
    const codes = demoTwoStepCodes(Date.now());
    expect(codes.map(({ username }) => username)).toEqual(['zhoumengqi']);
    const verified = await verifyTotp(harness.server, cookieHeader(pending.setCookies), codes[0]!.code, false);
    expect(verified.status).toBe(200);
  });

  it.each([
    [0, 30],
    [29_999, 1],
    [30_000, 30],
  ])('at %i ms says the code holds %i s more', (timeMs, secondsLeft) => {
    expect(demoTwoStepCodes(timeMs)[0]!.secondsLeft).toBe(secondsLeft);
  });
});
