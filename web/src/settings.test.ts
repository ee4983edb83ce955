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
    });
  });

  it('ignores a window override unless the profile allows it', () => {
    expect(resolveSettings(dev, override).accountBaseUrl).toBe('http://127.0.0.1:3010');
    const allowed = resolveSettings({ ...dev, VITE_ALLOW_SETTINGS_OVERRIDE: '1' }, override);
    expect(allowed.accountBaseUrl).toBe('http://127.0.0.1:4100');
    expect(allowed.messagingBaseUrl).toBe('http://127.0.0.1:4200');
    expect(allowed.stunHost).toBe('');
  });

  it('ignores override fields that are not text', () => {
    const s = resolveSettings({ VITE_ALLOW_SETTINGS_OVERRIDE: '1' }, { accountBaseUrl: 5 });
    expect(s.accountBaseUrl).toBe(PRODUCTION_SETTINGS.accountBaseUrl);
  });
});
