import type { Page } from '@playwright/test';
import { expect, test } from '../harness/fixtures';
import { composerOf, dialogNamed, openAddMenuItem } from './contact-steps';
import { LIN, openSignedIn, row, sessionOf, SETTLE } from './messenger-steps';

// Where the keyboard goes after an action that asks for typing: the composer after "回复" and
// after the emoji panel closes, the first field of a dialog that has one.

const rowWith = (page: Page, text: string) => page.locator('.msg-window .msg-row').filter({ hasText: text });

async function openTeam(page: Page) {
  await row(page, 'c_team').click();
  await expect(composerOf(page)).toBeEnabled(SETTLE);
}

test.describe('focus after an action', () => {
  test.describe.configure({ timeout: 90_000 });

  test('typing after 回复 goes into the composer', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openTeam(page);
    await rowWith(page, '周五前可以出第一个测试版。').locator('.msg-content-wrap').click({ button: 'right' });
    await page.locator('.ctx-menu').getByText('回复', { exact: true }).click();
    await expect(page.locator('.msg-input')).toContainText('周五前可以出第一个测试版。');
    await page.keyboard.type('收到');
    await expect(composerOf(page)).toHaveValue('收到');
  });

  test('closing the emoji panel gives the keyboard back to the composer', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openTeam(page);
    const button = page.getByTitle('表情', { exact: true });
    const panel = page.locator('.msg-emoji-panel');
    for (const close of [() => page.keyboard.press('Escape'), () => button.click()]) {
      await button.click();
      await expect(panel).toBeVisible();
      await close();
      await expect(panel).toHaveCount(0);
      await expect(composerOf(page)).toBeFocused();
    }
  });

  test('a dialog with a text field opens with the keyboard in its first field', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    const cases: Array<[string, () => Promise<void>, string]> = [
      ['添加好友', () => openAddMenuItem(page, '添加好友'), '输入用户名或邮箱，回车搜索'],
      ['发起群聊', () => openAddMenuItem(page, '发起群聊'), '群名称'],
      ['加入群聊', () => openAddMenuItem(page, '加入群聊'), '输入 9 位群码，或群名关键词搜索'],
    ];
    for (const [title, open, field] of cases) {
      await open();
      const dialog = dialogNamed(page, title);
      await expect(dialog).toBeVisible();
      await expect(dialog.getByPlaceholder(field).or(dialog.getByLabel(field))).toBeFocused();
      await page.keyboard.press('Escape');
      await expect(dialog).toHaveCount(0);
    }

    // In the contacts page 添加好友 leads to 新的好友, where the search is the field.
    await page.locator('nav.nav-rail').getByRole('button', { name: '通讯录' }).click();
    await page.locator('.ct-main-head').getByRole('button', { name: '添加好友' }).click();
    await page.keyboard.type('chenhaoran');
    await expect(page.getByPlaceholder('输入用户名 / 邮箱，回车搜索')).toHaveValue('chenhaoran');
  });
});
