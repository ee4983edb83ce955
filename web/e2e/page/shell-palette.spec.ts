import type { Page } from '@playwright/test';
import { expect, settled, test, type AppFixtures } from '../harness/fixtures';
import { DEMO, expectSignedIn, signInThroughForm } from './account-steps';

// The Ctrl+K palette against the devserver: local matches at once, one server search after a
// pause in typing, and an answer overtaken by newer typing never shown.

type Control = AppFixtures['control'];

const palette = (page: Page) => page.getByRole('dialog', { name: '搜索' });
const input = (page: Page) => page.getByPlaceholder('搜索会话、联系人、消息');

async function searchRequests(control: Control) {
  const { entries } = (await control('GET', 'log?server=messaging')) as {
    entries: Array<{ method: string; path: string; query: Record<string, string> }>;
  };
  return entries.filter((entry) => entry.method === 'GET' && entry.path === '/api/messages/search').map((entry) => entry.query);
}

test.describe('the search palette', () => {
  test.describe.configure({ timeout: 60_000 });

  test.beforeEach(async ({ page, openApp, control }) => {
    await control('POST', 'reset');
    await openApp();
    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectSignedIn(page);
    await expect(page.locator('.nav-btn[data-module="messenger"] .nav-badge')).toBeVisible({ timeout: 15_000 });
  });

  test('Ctrl+K opens it, finds a conversation locally and jumps to it; Escape closes it', async ({ page }) => {
    await page.keyboard.press('Control+k');
    await expect(palette(page)).toBeVisible();
    await expect(input(page)).toBeFocused();
    await page.keyboard.press('Control+k');
    await expect(palette(page)).toHaveCount(1);
    await input(page).fill('  CHENHAO ');
    const conversations = palette(page).locator('.sp-group').filter({ hasText: '会话' });
    // Lin keeps a remark for Chen; the row shows it, found through Chen's user name.
    await expect(conversations.locator('.sp-row').first()).toContainText('浩然');
    await input(page).press('Enter');
    await expect(palette(page)).toHaveCount(0);
    await expect(page.locator('[data-pane="messenger"]')).toBeVisible();

    await page.getByRole('button', { name: /搜索会话、联系人/ }).click();
    await expect(input(page)).toHaveValue('');
    await page.keyboard.press('Escape');
    await expect(palette(page)).toHaveCount(0);
  });

  test('three quick keystrokes send one server search, trimmed with its case kept', async ({ page, control }) => {
    await page.keyboard.press('Control+k');
    await control('DELETE', 'log');
    // Typed in the page at 100 ms steps, so no pause reaches 300 ms however busy the test runner is.
    await page.evaluate(async () => {
      const field = document.querySelector<HTMLInputElement>('.sp-input')!;
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      for (const text of [' De', ' Dem', ' Demo ']) {
        setValue.call(field, text);
        field.dispatchEvent(new Event('input', { bubbles: true }));
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    });
    await expect.poll(() => searchRequests(control), { timeout: 5_000 }).toHaveLength(1);
    // A later query marks the end: any search the three keystrokes still owed is sent before it.
    await input(page).fill('登录');
    await expect.poll(() => searchRequests(control), { timeout: 5_000 }).toHaveLength(2);
    expect(await searchRequests(control)).toEqual([
      { q: 'Demo', limit: '5' },
      { q: '登录', limit: '5' },
    ]);
  });

  test('a slow answer for an earlier query never replaces the newer one', async ({ page, control }) => {
    await page.keyboard.press('Control+k');
    await control('POST', 'faults', { server: 'messaging', method: 'GET', path: '/api/messages/search', kind: 'delay', ms: 1500 });
    const slowAnswer = page.waitForResponse((response) => new URL(response.url()).searchParams.get('q') === '登录');
    await input(page).fill('登录');
    await expect.poll(() => searchRequests(control), { timeout: 5_000 }).toHaveLength(1);
    await input(page).fill('没有这样的消息zz');
    await expect(palette(page).getByText('未找到相关会话、联系人或消息')).toBeVisible({ timeout: 5_000 });
    await (await slowAnswer).finished();
    // The late answer has been handed to the page; once it is at rest, it would have been drawn.
    await settled(page);
    await expect(palette(page).getByText('未找到相关会话、联系人或消息')).toBeVisible();
    await expect(palette(page).locator('.sp-row')).toHaveCount(0);
  });
});
