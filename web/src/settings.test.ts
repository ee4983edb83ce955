import { describe, expect, it } from 'vitest';
import { PRODUCTION_SETTINGS, resolveSettings } from './settings';

describe('resolveSettings', () => {
  const dev = {
    VITE_ACCOUNT_BASE_URL: 'http://127.0.0.1:3010',
    VITE_MESSAGING_BASE_URL: 'http://127.0.0.1:3020',
    VITE_STUN_HOST: '',
  };
  const override = { accountBaseUrl: 'http://127.0.0.1:4100', messagingBaseUrl: 'http://127.0.0.1:4200' };

  it('falls back to the production values', () => {
    expect(resolveSettings({}, undefined)).toEqual(PRODUCTION_SETTINGS);
  });

  it('takes the build profile, an empty STUN host included', () => {
    expect(resolveSettings(dev, undefined)).toEqual({
      accountBaseUrl: 'http://127.0.0.1:3010',
      messagingBaseUrl: 'http://127.0.0.1:3020',
      stunHost: '',
      sendDeadlineMs: PRODUCTION_SETTINGS.sendDeadlineMs,
      connectDeadlineMs: PRODUCTION_SETTINGS.connectDeadlineMs,
    });
  });

  it('ignores a window override unless the profile allows it', () => {
    expect(resolveSettings(dev, override).accountBaseUrl).toBe('http://127.0.0.1:3010');
    const allowed = resolveSettings({ ...dev, VITE_ALLOW_SETTINGS_OVERRIDE: '1' }, override);
    expect(allowed.accountBaseUrl).toBe('http://127.0.0.1:4100');
    expect(allowed.messagingBaseUrl).toBe('http://127.0.0.1:4200');
    expect(allowed.stunHost).toBe('');
  });

  it('ignores override fields of the wrong kind', () => {
    const s = resolveSettings({ VITE_ALLOW_SETTINGS_OVERRIDE: '1' }, { accountBaseUrl: 5, sendDeadlineMs: '1000' });
    expect(s.accountBaseUrl).toBe(PRODUCTION_SETTINGS.accountBaseUrl);
    expect(s.sendDeadlineMs).toBe(PRODUCTION_SETTINGS.sendDeadlineMs);
  });

  it.each([
    [1500, 1500],
    [0, PRODUCTION_SETTINGS.sendDeadlineMs],
    [-1, PRODUCTION_SETTINGS.sendDeadlineMs],
    [Number.POSITIVE_INFINITY, PRODUCTION_SETTINGS.sendDeadlineMs],
  ])('takes an overridden send deadline of %s ms as %s ms', (given, taken) => {
    expect(resolveSettings({ VITE_ALLOW_SETTINGS_OVERRIDE: '1' }, { sendDeadlineMs: given }).sendDeadlineMs).toBe(taken);
  });

  it.each([
    [6000, 6000],
    [0, PRODUCTION_SETTINGS.connectDeadlineMs],
    ['6000', PRODUCTION_SETTINGS.connectDeadlineMs],
  ])('takes an overridden connection deadline of %s ms as %s ms only where the profile allows it', (given, taken) => {
    expect(resolveSettings({ VITE_ALLOW_SETTINGS_OVERRIDE: '1' }, { connectDeadlineMs: given }).connectDeadlineMs).toBe(taken);
    expect(resolveSettings({}, { connectDeadlineMs: given }).connectDeadlineMs).toBe(PRODUCTION_SETTINGS.connectDeadlineMs);
  });
});
