import type { Page } from '@playwright/test';
import { expect, type AppFixtures } from '../harness/fixtures';

// Steps shared by the messenger's browser checks: sessions made by the devserver's control,
// REST calls as another user, and opening the app signed in with its socket open.

export type Control = AppFixtures['control'];

export const LIN = 'u_lin';
export const CHEN = 'u_chen';
export const SETTLE = { timeout: 15_000 };

export async function sessionOf(control: Control, userId: string): Promise<string> {
  const { token } = (await control('POST', 'sessions', { userId })) as { token: string };
  return token;
}

export async function rest(baseUrl: string, token: string, method: string, path: string, body?: unknown) {
  const response = await fetch(baseUrl + path, {
    method,
    headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(response.ok, `${method} ${path}: ${response.status}`).toBe(true);
}

/** A public meeting room made by the token's user; its id. */
export async function createMeetingRoom(baseUrl: string, token: string, title: string): Promise<string> {
  const reply = await fetch(`${baseUrl}/api/discussions`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ title, type: 'meeting', visibility: 'public' }),
  });
  expect(reply.status).toBe(201);
  return ((await reply.json()) as { discussion: { id: string } }).discussion.id;
}

/** Whether the messaging server has seen the socket of this token (upgrades are logged). */
export async function socketOpened(control: Control, token: string): Promise<boolean> {
  const { entries } = (await control('GET', 'log?server=messaging')) as {
    entries: Array<{ path: string; query?: unknown }>;
  };
  return entries.some((entry) => entry.path === '/ws' && JSON.stringify(entry.query ?? '').includes(token));
}

/** Opens the app already signed in (token and the window's session flag in place) and waits
 * until the list has loaded and the live socket is open. */
export async function openSignedIn(page: Page, openApp: AppFixtures['openApp'], control: Control, token: string) {
  await page.addInitScript((bearer) => {
    sessionStorage.setItem('nv_bearer_token', bearer);
    sessionStorage.setItem('nv_session_active', '1');
  }, token);
  await openApp();
  await expect(row(page, 'c_team')).toBeVisible(SETTLE);
  await expect.poll(() => socketOpened(control, token), SETTLE).toBe(true);
}

export const row = (page: Page, id: string) => page.locator(`.msg-chat-item[data-chat-id="${id}"]`);
export const badgeOf = (page: Page, id: string) => row(page, id).locator(`[data-badge="${id}"]`);
export const summaryOf = (page: Page, id: string) => row(page, id).locator('.msg-chat-summary');
