// Deployment settings of the page, fixed when the page is built. The development profile
// (`vite build --mode devserver`) points them at devserver/ and also accepts an override
// object that a test harness places on the window before the page's scripts run, so tests
// can start the servers on free ports (and need not wait out a send's deadline).

export interface PageSettings {
  accountBaseUrl: string;
  messagingBaseUrl: string;
  /** Host name of the public STUN server; empty means no STUN server at all. */
  stunHost: string;
  /** How long a message send may go unanswered before the message shows as failed. */
  sendDeadlineMs: number;
  /** How long a call's or a room member's media connection may take to come up. */
  connectDeadlineMs: number;
}

export const PRODUCTION_SETTINGS: PageSettings = {
  accountBaseUrl: 'https://account.nuvik.chat',
  messagingBaseUrl: 'https://im.nuvik.chat',
  stunHost: 'stun.nuvik.chat',
  sendDeadlineMs: 20_000,
  connectDeadlineMs: 30_000,
};

export interface SettingsEnv {
  VITE_ACCOUNT_BASE_URL?: string;
  VITE_MESSAGING_BASE_URL?: string;
  VITE_STUN_HOST?: string;
  VITE_ALLOW_SETTINGS_OVERRIDE?: string;
}

export const SETTINGS_OVERRIDE_KEY = '__NUVIK_DEV_SETTINGS__';

function text(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function positiveNumber(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : undefined;
}

export function resolveSettings(env: SettingsEnv, override: unknown): PageSettings {
  const allowed = env.VITE_ALLOW_SETTINGS_OVERRIDE === '1' && typeof override === 'object' && override !== null;
  const o = allowed ? (override as Record<string, unknown>) : {};
  return {
    accountBaseUrl:
      text(o.accountBaseUrl) ?? env.VITE_ACCOUNT_BASE_URL ?? PRODUCTION_SETTINGS.accountBaseUrl,
    messagingBaseUrl:
      text(o.messagingBaseUrl) ?? env.VITE_MESSAGING_BASE_URL ?? PRODUCTION_SETTINGS.messagingBaseUrl,
    stunHost: text(o.stunHost) ?? env.VITE_STUN_HOST ?? PRODUCTION_SETTINGS.stunHost,
    // Only tests shorten it, so the build profiles keep the production value.
    sendDeadlineMs: positiveNumber(o.sendDeadlineMs) ?? PRODUCTION_SETTINGS.sendDeadlineMs,
    connectDeadlineMs: positiveNumber(o.connectDeadlineMs) ?? PRODUCTION_SETTINGS.connectDeadlineMs,
  };
}

export const settings: PageSettings = resolveSettings(
  import.meta.env,
  (globalThis as Record<string, unknown>)[SETTINGS_OVERRIDE_KEY],
);
