import { createHmac } from 'node:crypto';
import { expect, type Page } from '@playwright/test';
import type { AppFixtures } from '../harness/fixtures';

// Steps shared by the sign-in suites.

type Control = AppFixtures['control'];

export const DEMO = {
  id: 'u_lin',
  name: '林晓雨',
  username: 'linxiaoyu',
  email: 'lin.xiaoyu@example.com',
  password: 'xiaoyu123',
} as const;

export function loginForm(page: Page) {
  return {
    identifier: page.getByPlaceholder('用户名或邮箱'),
    password: page.getByPlaceholder('密码', { exact: true }),
    code: page.getByPlaceholder('6 位验证码'),
    submit: page.locator('.login-submit'),
    error: page.locator('.login-error'),
    title: page.locator('.login-title'),
  };
}


export async function signInThroughForm(page: Page, identifier: string, password: string) {
  const form = loginForm(page);
  await form.identifier.fill(identifier);
  await form.password.fill(password);
  await form.submit.click();
}

export interface LogEntry {
  server: string;
  method: string;
  path: string;
  headers: Record<string, string>;
  body: unknown;
}

/** The account server's requests, without the browser's preflights. */
export async function accountLog(control: Control): Promise<LogEntry[]> {
  const { entries } = (await control('GET', 'log?server=account')) as { entries: LogEntry[] };
  return entries.filter((entry) => entry.method !== 'OPTIONS');
}

/** The account server answers its next request to `path` with this status and body. */
export async function failNext(control: Control, method: string, path: string, status: number, body?: unknown) {
  await control('POST', 'faults', {
    server: 'account',
    method,
    path,
    kind: 'status',
    status,
    ...(body === undefined ? {} : { body }),
  });
}

export async function enableTwoFactor(control: Control, userId: string) {
  await control('POST', `account/users/${userId}`, { twoFactorEnabled: true });
}

function base32Bytes(text: string): Buffer {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  let bits = 0;
  let value = 0;
  const bytes: number[] = [];
  for (const char of text.toUpperCase().replace(/[\s=]/g, '')) {
    value = ((value << 5) | alphabet.indexOf(char)) & 0xffff;
    bits += 5;
    if (bits >= 8) {
      bytes.push((value >>> (bits - 8)) & 0xff);
      bits -= 8;
    }
  }
  return Buffer.from(bytes);
}

/** The authenticator code of a user at the account server's clock (RFC 6238, 30 s, six digits). */
export async function currentCode(control: Control, userId: string, stepOffset = 0): Promise<string> {
  const { totpSecret, now } = (await control('GET', `account/users/${userId}`)) as { totpSecret: string; now: number };
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(now / 30_000) + stepOffset));
  const digest = createHmac('sha1', base32Bytes(totpSecret)).update(counter).digest();
  const offset = (digest[digest.length - 1] ?? 0) & 0x0f;
  return String((digest.readUInt32BE(offset) & 0x7fffffff) % 1_000_000).padStart(6, '0');
}

// A loaded machine can take a while for a sign-in and its success animation.
const SETTLE = { timeout: 15_000 };

/** The main shell shows, with the rail's avatar of the signed-in user. */
export async function expectSignedIn(page: Page, name: string = DEMO.name) {
  await expect(page.getByRole('button', { name: `${name}（在线）` })).toBeVisible(SETTLE);
  await expect(loginForm(page).title).toHaveCount(0);
}

/** Signs out through the rail's account menu. */
export async function signOutThroughMenu(page: Page, name: string = DEMO.name) {
  await page.getByRole('button', { name: `${name}（在线）` }).click();
  await page.getByRole('menu', { name: '账号' }).getByText('退出登录').click();
}

export async function expectLoginPage(page: Page) {
  await expect(loginForm(page).title).toHaveText('登录 Nuvik', SETTLE);
}

export async function expectTwoStep(page: Page) {
  await expect(loginForm(page).title).toHaveText('两步验证', SETTLE);
}

/** Saved accounts as the login page finds them in local storage on its first load. */
export async function seedSavedAccounts(page: Page, accounts: ReadonlyArray<Record<string, unknown>>) {
  await page.addInitScript((list) => {
    if (sessionStorage.getItem('seeded') !== null) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('nv_accounts', JSON.stringify(list));
  }, accounts);
}

export const savedDemoAccount = (extra: Record<string, unknown> = {}) => ({
  identifier: DEMO.username,
  name: DEMO.name,
  username: DEMO.username,
  userId: DEMO.id,
  remember: true,
  autoLogin: false,
  lastUsedAt: 1_700_000_000_000,
  ...extra,
});
