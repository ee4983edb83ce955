import type { Page } from '@playwright/test';
import { expect, type AppFixtures } from '../harness/fixtures';
import { openSignedIn, row, sessionOf, SETTLE, type Control } from './messenger-steps';

// Two demo users signed in at once, each in a browser context of its own, for the contact and
// group dialogs' browser checks.

export const ZHOU = 'u_zhou';

type Fixtures = Pick<AppFixtures, 'openApp' | 'openAppInNewContext' | 'control'> & { page: Page };

/** The first user in the test's own page, the second in a new context; both lists loaded, both sockets open. */
export async function openTwoSignedIn(
  { page, openApp, openAppInNewContext, control }: Fixtures,
  firstId: string,
  secondId: string,
): Promise<{ first: Page; second: Page }> {
  await openSignedIn(page, openApp, control, await sessionOf(control, firstId));
  const secondToken = await sessionOf(control, secondId);
  const second = await openAppInNewContext();
  // The session goes in before the page loads again, as for the first user.
  await openSignedIn(second, async () => (await second.reload(), second), control, secondToken);
  return { first: page, second };
}

export const windowOf = (page: Page) => page.locator('.msg-window');
export const composerOf = (page: Page) => windowOf(page).locator('.msg-input-textarea');
export const messageRows = (page: Page) => windowOf(page).locator('.msg-row');

export async function openChat(page: Page, chatId: string) {
  await row(page, chatId).click();
  await expect(composerOf(page)).toBeEnabled(SETTLE);
}

export const dialogNamed = (page: Page, title: string) => page.getByRole('dialog', { name: title });

/** Opens one of the messenger's "添加" menu items. */
export async function openAddMenuItem(page: Page, label: '添加好友' | '发起群聊' | '加入群聊') {
  await page.getByRole('button', { name: '添加', exact: true }).click();
  await page.getByRole('menuitem', { name: label }).click();
  await expect(dialogNamed(page, label)).toBeVisible();
}

export type { Control };
