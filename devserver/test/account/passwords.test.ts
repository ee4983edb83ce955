import { describe, expect, it } from 'vitest';
import { hashPassword, verifyPassword } from '../../src/account/passwords.js';
import { buildSeed } from '../../src/seed.js';
import { SCRYPT_BOUND_TIMEOUT_MS } from './account-client.js';

describe('password hashes', { timeout: SCRYPT_BOUND_TIMEOUT_MS }, () => {
  it('fit their own password only, with a new salt each time', async () => {
    const first = hashPassword('xiaoyu123');
    const second = hashPassword('xiaoyu123');
    expect(first).not.toBe(second);
    expect(first).not.toContain('xiaoyu123');
    expect(await verifyPassword('xiaoyu123', first)).toBe(true);
    expect(await verifyPassword('xiaoyu123', second)).toBe(true);
    expect(await verifyPassword('xiaoyu124', first)).toBe(false);
    expect(await verifyPassword('', first)).toBe(false);
  });

  it('treat composed and decomposed forms of a character alike', async () => {
    expect(await verifyPassword('cafe\u0301', hashPassword('caf\u00e9'))).toBe(true);
  });

  it.each([['no hash', undefined], ['another scheme', 'md5$abc$def'], ['a cut hash', 'scrypt$abc'], ['plain text', 'xiaoyu123']])(
    'refuse every password against %s',
    async (_, stored) => {
      expect(await verifyPassword('xiaoyu123', stored)).toBe(false);
    },
  );

  it('of the demo seed fit the passwords the README publishes', async () => {
    const published: Record<string, string> = { u_lin: 'xiaoyu123', u_chen: 'haoran123', u_zhou: 'mengqi123' };
    for (const user of buildSeed('demo').users) expect(await verifyPassword(published[user.id]!, user.passwordHash)).toBe(true);
  });
});
