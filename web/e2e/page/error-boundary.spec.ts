import type { Page } from '@playwright/test';
import { expect, test } from '../harness/fixtures';
import { DEMO, expectSignedIn, signInThroughForm } from './account-steps';
import { LIN, openSignedIn, row, sessionOf, SETTLE } from './messenger-steps';

// A region that fails to draw, made to fail through the development profile's fault hook: the
// region shows 出错了 with 重试, the rest of the app goes on working, and 重试 draws it again.

const rail = (page: Page) => page.locator('nav.nav-rail');
const railButton = (page: Page, module: string) => rail(page).locator(`.nav-btn[data-module="${module}"]`);
const pane = (page: Page, module: string) => page.locator(`.app-pane[data-pane="${module}"]`);
const faultPanel = (page: Page, region: string) => page.locator(`.err-panel[data-region="${region}"]`);

/** The named region throws on its next render. */
async function armFault(page: Page, region: string) {
  await page.evaluate((name) => {
    (globalThis as Record<string, unknown>).__NUVIK_FAULT__ = name;
  }, region);
}

/** Collects the page's console errors. */
function consoleErrors(page: Page): string[] {
  const errors: string[] = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  return errors;
}

test.describe('a region that fails to draw', () => {
  test.describe.configure({ timeout: 60_000 });

  test.beforeEach(async ({ control }) => {
    await control('POST', 'reset');
  });

  test('a module page shows 出错了 in its pane while the other modules work, and 重试 brings it back', async ({
    page,
    openApp,
  }) => {
    const errors = consoleErrors(page);
    await openApp();
    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectSignedIn(page);
    await expect(row(page, 'c_team')).toBeVisible(SETTLE);

    await armFault(page, 'module:contacts');
    await railButton(page, 'contacts').click();
    const panel = faultPanel(page, 'module:contacts');
    await expect(pane(page, 'contacts').locator(panel)).toBeVisible();
    await expect(panel).toContainText('出错了');
    await expect(rail(page)).toBeVisible();
    await expect.poll(() => errors.filter((text) => text.startsWith('module:contacts')).length).toBe(1);

    await railButton(page, 'messenger').click();
    await expect(row(page, 'c_team')).toBeVisible();
    await row(page, 'c_team').click();
    await expect(pane(page, 'messenger').locator('.msg-window')).toBeVisible(SETTLE);

    await railButton(page, 'contacts').click();
    await expect(panel).toBeVisible();
    await panel.getByRole('button', { name: '重试' }).click();
    await expect(panel).toHaveCount(0);
    await expect(pane(page, 'contacts').locator('.ct-side')).toBeVisible(SETTLE);
  });

  test('the chat window and a dialog fail alone and come back on 重试', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    const main = page.locator('.msgr-main');

    // Nothing is open yet, so the fault waits for the first window.
    await armFault(page, 'chat-window');
    await row(page, 'c_lin_zhou').click();
    const chatPanel = faultPanel(page, 'chat-window');
    await expect(main.locator(chatPanel)).toContainText('出错了');
    await expect(main.locator('.msg-window')).toHaveCount(0);
    await railButton(page, 'contacts').click();
    await expect(pane(page, 'contacts').locator('.ct-side')).toBeVisible(SETTLE);
    await railButton(page, 'messenger').click();
    await chatPanel.getByRole('button', { name: '重试' }).click();
    await expect(chatPanel).toHaveCount(0);
    await expect(main.locator('.msg-window')).toBeVisible(SETTLE);
    await row(page, 'c_team').click();
    await expect(row(page, 'c_team')).toHaveClass(/active/);
    await expect(main.locator('.msg-window')).toBeVisible();

    await armFault(page, 'dialog:管理侧边栏');
    await rail(page).getByRole('button', { name: '更多' }).click();
    await page.getByRole('menuitem', { name: '管理侧边栏' }).click();
    const dialog = page.getByRole('dialog', { name: '管理侧边栏' });
    await expect(dialog.locator(faultPanel(page, 'dialog:管理侧边栏'))).toContainText('出错了');
    await expect(dialog.getByText('必选（位置固定）')).toHaveCount(0);
    await dialog.getByRole('button', { name: '重试' }).click();
    await expect(dialog.getByText('必选（位置固定）')).toBeVisible();
    await dialog.getByRole('button', { name: '关闭' }).click();
    await expect(dialog).toHaveCount(0);
    await expect(main.locator('.msg-window')).toBeVisible();
  });
});
