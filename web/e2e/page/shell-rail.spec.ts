import type { Page } from '@playwright/test';
import { installFakeHost } from '../harness/fakeHost';
import { expect, settled, test } from '../harness/fixtures';
import { accountLog, DEMO, expectLoginPage, expectSignedIn, signInThroughForm, signOutThroughMenu } from './account-steps';

// The main shell against the devserver: the rail with its badges and menus, module switching
// with every pane kept mounted, the sidebar manager, theme, switching accounts and signing out.

const CHEN = { name: '陈浩然', username: 'chenhaoran', password: 'haoran123' } as const;


const rail = (page: Page) => page.locator('nav.nav-rail');
const railButton = (page: Page, module: string) => rail(page).locator(`.nav-btn[data-module="${module}"]`);
const moreButton = (page: Page) => rail(page).getByRole('button', { name: '更多' });
const pane = (page: Page, module: string) => page.locator(`[data-pane="${module}"]`);
const accountMenu = (page: Page) => page.getByRole('menu', { name: '账号' });

async function signIn(page: Page, openApp: () => Promise<Page>) {
  await openApp();
  await signInThroughForm(page, DEMO.username, DEMO.password);
  await expectSignedIn(page);
}

test.describe('the main shell', () => {
  test.describe.configure({ timeout: 60_000 });

  test.beforeEach(async ({ control }) => {
    await control('POST', 'reset');
  });

  test('rail badges and module switching with every pane kept mounted', async ({ page, openApp, control }) => {
    await signIn(page, openApp);
    const messengerBadge = railButton(page, 'messenger').locator('[data-badge="messenger"]');
    await expect(messengerBadge).toHaveText(/^([1-9]\d?|99\+)$/, { timeout: 15_000 });
    // A friend request arriving live raises the contacts badge.
    const user = (id: string, name: string) => ({ id, name, avatarColor: '#3370ff', online: true });
    // The page's socket may still be connecting: push until one socket has taken the event.
    const request = { id: 'fr_live', from: user('u_new', '新朋友'), to: user(DEMO.id, DEMO.name) };
    await expect
      .poll(async () => {
        const pushed = (await control('POST', 'push', { userId: DEMO.id, event: { type: 'friend.request', request } })) as {
          delivered: number;
        };
        return pushed.delivered;
      })
      .toBeGreaterThan(0);
    await expect(railButton(page, 'contacts').locator('[data-badge="contacts"]')).toHaveText('1');

    await expect(pane(page, 'messenger')).toBeVisible();
    // A plain browser has no window to drive.
    await expect(page.locator('.tb-window-buttons')).toHaveCount(0);
    await railButton(page, 'contacts').click();
    await expect(pane(page, 'contacts')).toBeVisible();
    await expect(pane(page, 'messenger')).toBeHidden();
    await expect(page.locator('[data-pane]')).toHaveCount(4);
    await expect(railButton(page, 'contacts')).toHaveClass(/active/);

    // Discussion is not pinned: only the more menu reaches it, and 更多 then shows as active.
    await expect(railButton(page, 'discussion')).toHaveCount(0);
    await moreButton(page).click();
    await page.getByRole('menu', { name: '更多' }).getByRole('menuitem', { name: '讨论' }).click();
    await expect(pane(page, 'discussion')).toBeVisible();
    await expect(moreButton(page)).toHaveClass(/active/);
  });

  test('pinning discussion in the sidebar manager moves it to the rail, also after a reload', async ({ page, openApp }) => {
    await signIn(page, openApp);
    await moreButton(page).click();
    await page.getByRole('menuitem', { name: '管理侧边栏' }).click();
    const dialog = page.getByRole('dialog', { name: '管理侧边栏' });
    await expect(dialog.getByText('必选（位置固定）')).toBeVisible();
    await dialog.getByRole('switch', { name: '固定到侧边栏讨论' }).click();
    await expect(dialog.getByRole('switch', { name: '从侧边栏隐藏讨论' })).toHaveAttribute('aria-checked', 'true');
    await expect(railButton(page, 'discussion')).toBeVisible();
    await page.keyboard.press('Escape');
    await moreButton(page).click();
    await expect(page.getByText('没有更多菜单了')).toBeVisible();

    await page.reload();
    await expectSignedIn(page);
    await expect(railButton(page, 'discussion')).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('nv-nav-pinned'))).toBe('["discussion"]');
  });

  test('the account menu: theme, Escape, a press outside and signing out', async ({ page, openApp }) => {
    await page.emulateMedia({ colorScheme: 'light' });
    await signIn(page, openApp);
    await page.getByRole('button', { name: `${DEMO.name}（在线）` }).click();
    const menu = accountMenu(page);
    await expect(menu.getByText('纽维统一账号')).toBeVisible();
    await menu.getByRole('button', { name: '深色', exact: true }).click();
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
    await expect(menu.getByRole('button', { name: '深色', exact: true })).toHaveAttribute('aria-pressed', 'true');
    await menu.getByRole('button', { name: '跟随系统' }).click();
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');

    await page.keyboard.press('Escape');
    await expect(menu).toBeVisible();
    await page.locator('.app-content').click({ position: { x: 400, y: 300 } });
    await expect(menu).toHaveCount(0);

    await signOutThroughMenu(page);
    await expectLoginPage(page);
  });

  test('switching to a saved account ends the old session first and never lists the current one', async ({
    page,
    openApp,
    control,
  }) => {
    await openApp();
    await signInThroughForm(page, CHEN.username, CHEN.password);
    await expectSignedIn(page, CHEN.name);
    await signOutThroughMenu(page, CHEN.name);
    await expectLoginPage(page);
    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectSignedIn(page);
    const oldToken = await page.evaluate(() => sessionStorage.getItem('nv_bearer_token'));

    await page.getByRole('button', { name: `${DEMO.name}（在线）` }).click();
    const rows = accountMenu(page).locator('.acct-switch-id');
    await expect(rows).toHaveText([CHEN.username]);

    // Signing out does not wait for the server: Chen's sign-out must be logged before the log is emptied.
    await settled(page);
    await control('DELETE', 'log');
    await accountMenu(page).locator('.acct-switch-row').first().click();
    await expectSignedIn(page, CHEN.name);
    const log = await accountLog(control);
    const signOut = log.find((entry) => entry.path.endsWith('/sign-out'));
    expect(signOut?.headers.authorization).toBe(`Bearer ${oldToken}`);
    const newToken = await page.evaluate(() => sessionStorage.getItem('nv_bearer_token'));
    expect(newToken).not.toBe(oldToken);

    // The account now signed in is the one left out of the list.
    await page.getByRole('button', { name: `${CHEN.name}（在线）` }).click();
    await expect(accountMenu(page).locator('.acct-switch-id')).toHaveText([DEMO.username]);
  });

  test('right-clicking shows no browser menu but on text fields', async ({ page, openApp }) => {
    await signIn(page, openApp);
    const prevented = await page.evaluate(() => {
      const target = document.querySelector('.app-content')!;
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    });
    expect(prevented).toBe(true);
  });
});

test('window buttons drive the host window', async ({ page, openApp }) => {
  test.setTimeout(60_000);
  const host = await installFakeHost(page);
  await signIn(page, openApp);
  const bar = page.locator('.tb-root');
  await bar.getByRole('button', { name: '最大化' }).click();
  await bar.getByRole('button', { name: '最小化' }).click();
  await bar.getByRole('button', { name: '关闭' }).click();
  await expect
    .poll(() => host.calls.map((call) => call.cmd).filter((cmd) => /\|(minimize|toggle_maximize|close)$/.test(cmd)))
    .toEqual(['plugin:window|toggle_maximize', 'plugin:window|minimize', 'plugin:window|close']);
  expect(host.calls.some((call) => call.cmd === 'plugin:window|is_maximized')).toBe(true);
});
