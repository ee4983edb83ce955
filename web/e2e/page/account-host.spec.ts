import type { Page } from '@playwright/test';
import { installFakeHost, type FakeHost } from '../harness/fakeHost';
import { expect, settled, test } from '../harness/fixtures';
import {
  accountLog,
  currentCode,
  DEMO,
  enableTwoFactor,
  expectLoginPage,
  expectSignedIn,
  failNext,
  expectTwoStep,
  loginForm,
  savedDemoAccount,
  seedSavedAccounts,
  signInThroughForm,
  signOutThroughMenu,
} from './account-steps';

// The page inside the desktop host, with a fake bridge: the sign-on proxy forwards to the
// devserver, the credential store lives on the Node side, window commands are recorded.

const LOGIN_PRESET = ['set_resizable false', 'set_min_size 340 500', 'set_size 340 500', 'center'];
const MAIN_PRESET = ['set_resizable true', 'set_min_size 860 600', 'set_size 1000 700', 'center'];
const SHOW = ['show', 'set_focus'];

async function expectWindowCalls(page: Page, host: FakeHost, expected: string[]) {
  await expect.poll(() => host.windowCalls(), { timeout: 10_000 }).toEqual(expected);
  // Nothing more follows once the page has settled: a further preset would follow a state
  // change, which moves the page or waits on a request, and its first call reaches the
  // fake host before the settled page's last answer does.
  await settled(page);
  expect(host.windowCalls()).toEqual(expected);
}

async function pageStorage(page: Page) {
  return page.evaluate(() => ({
    sessionToken: sessionStorage.getItem('nv_bearer_token'),
    local: JSON.stringify({ ...localStorage }),
    trustCookie: localStorage.getItem('nv_2fa_trust_device'),
  }));
}

test.describe('sign-in inside the desktop host', () => {
  // Sign-ins with their animations are slow on a busy machine.
  test.describe.configure({ timeout: 60_000 });

  // Request counts below start from a clean server, whatever ran before on this worker.
  test.beforeEach(async ({ control }) => {
    await control('POST', 'reset');
  });

  test('window presets: login at start, main after sign-in, never repeated', async ({ page, openApp }) => {
    const host = await installFakeHost(page);
    await openApp();
    await expectLoginPage(page);
    await expect.poll(() => host.windowCalls()).toEqual([...LOGIN_PRESET, ...SHOW]);

    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectSignedIn(page);
    await expectWindowCalls(page, host, [...LOGIN_PRESET, ...SHOW, ...MAIN_PRESET]);

    // Token and password went to the credential store; browser storage holds neither.
    const stored = await pageStorage(page);
    expect(host.credentials.token).toBe(stored.sessionToken);
    expect(host.credentials.passwords).toEqual({ [DEMO.username]: DEMO.password });
    expect(stored.local).not.toContain(DEMO.password);
    expect(stored.local).not.toContain(String(stored.sessionToken));

    await signOutThroughMenu(page);
    await expectLoginPage(page);
    await expectWindowCalls(page, host, [...LOGIN_PRESET, ...SHOW, ...MAIN_PRESET, ...LOGIN_PRESET]);
    expect(host.credentials.token).toBeNull();
  });

  test('the title bar minimises and closes the window', async ({ page, openApp }) => {
    const host = await installFakeHost(page);
    await openApp();
    await expectLoginPage(page);
    await page.getByRole('button', { name: '最小化' }).click();
    await page.getByRole('button', { name: '关闭' }).click();
    await expect.poll(() => host.windowCalls().slice(-2)).toEqual(['minimize', 'close']);
  });

  test('two-step verification with a trusted device skips the code next time', async ({ page, openApp, control }) => {
    await enableTwoFactor(control, DEMO.id);
    const host = await installFakeHost(page);
    await openApp();
    await signInThroughForm(page, DEMO.email, DEMO.password);
    await expectTwoStep(page);
    const form = loginForm(page);
    await expect(form.code).toBeFocused();
    await form.code.fill(await currentCode(control, DEMO.id));
    await page.getByText('信任此设备（30 天内免验证）').click();
    await form.code.press('Enter');
    await expectSignedIn(page);

    // The trust cookie is a secret of the credential store, not of browser storage.
    expect(host.credentials.trustCookie).toMatch(/^account\.trust_device=[^;\s]+$/);
    expect((await pageStorage(page)).trustCookie).toBeNull();

    await signOutThroughMenu(page);
    await expectLoginPage(page);
    await control('DELETE', 'log');
    await form.password.fill(DEMO.password);
    await form.submit.click();
    await expectSignedIn(page);
    const signIn = (await accountLog(control)).find((entry) => entry.path === '/api/auth/sign-in/email');
    expect(signIn?.headers.cookie).toContain('account.trust_device=');
  });

  test('two-step verification without trusting the device asks again', async ({ page, openApp, control }) => {
    await enableTwoFactor(control, DEMO.id);
    const host = await installFakeHost(page);
    await openApp();
    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectTwoStep(page);
    const form = loginForm(page);

    // Only digits, at most six; fewer than six cannot be submitted.
    await form.code.fill('12 34-5');
    await expect(form.code).toHaveValue('12345');
    await form.code.press('Enter');
    await expect(form.submit).toBeDisabled();
    expect((await accountLog(control)).some((entry) => entry.path.endsWith('verify-totp'))).toBe(false);

    await form.code.fill(await currentCode(control, DEMO.id));
    await form.submit.click();
    await expectSignedIn(page);
    expect(host.credentials.trustCookie).toBeNull();

    await signOutThroughMenu(page);
    await expectLoginPage(page);
    await form.password.fill(DEMO.password);
    await form.submit.click();
    await expectTwoStep(page);
  });

  test('every verification failure shows its text; an expired step returns to the password', async ({
    page,
    openApp,
    control,
  }) => {
    test.setTimeout(120_000);
    await enableTwoFactor(control, DEMO.id);
    await installFakeHost(page);
    await openApp();
    const form = loginForm(page);
    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectTwoStep(page);

    const rows: Array<{ status: number; body?: unknown; text: string; expired: boolean }> = [
      { status: 401, body: { code: 'INVALID_CODE', message: 'x' }, text: '验证码错误,请重试', expired: false },
      { status: 500, body: { message: '服务器开小差了' }, text: '服务器开小差了', expired: false },
      { status: 401, body: { code: 'INVALID_TWO_FACTOR_COOKIE' }, text: '验证已失效,请重新登录', expired: true },
      { status: 403, body: { code: 'ACCOUNT_TEMPORARILY_LOCKED' }, text: '尝试过于频繁,请稍后再试', expired: true },
      { status: 400, body: { code: 'TOO_MANY_ATTEMPTS_REQUEST_NEW_CODE' }, text: '验证已失效,请重新登录', expired: true },
      { status: 429, text: '尝试过于频繁,请稍后再试', expired: true },
      { status: 401, text: '验证失败(401)', expired: true },
      { status: 200, body: { user: { id: DEMO.id } }, text: '验证成功但未获取到会话令牌,请稍后重试', expired: true },
      { status: 200, body: { token: 'tok-only' }, text: '验证成功但未获取到账号信息', expired: true },
    ];
    for (const row of rows) {
      await test.step(`${row.status} ${JSON.stringify(row.body ?? null)}`, async () => {
        await failNext(control, 'POST', '/api/auth/two-factor/verify-totp', row.status, row.body);
        await form.code.fill('000000');
        await form.submit.click();
        await expect(form.error).toHaveText(row.text);
        if (row.expired) {
          await expectLoginPage(page);
          // Identifier and password are kept: one click starts the step again.
          await expect(form.identifier).toHaveValue(DEMO.username);
          await expect(form.password).toHaveValue(DEMO.password);
          await form.submit.click();
        } else {
          await expect(form.code).toHaveValue('');
        }
        await expectTwoStep(page);
      });
    }

    await page.getByRole('button', { name: '返回账号密码登录' }).click();
    await expectLoginPage(page);
    await expect(form.error).toHaveText('');
  });

  test('automatic sign-in on opening the login page, once', async ({ page, openApp, control }) => {
    await seedSavedAccounts(page, [savedDemoAccount({ autoLogin: true })]);
    const host = await installFakeHost(page, { passwords: { [DEMO.username]: DEMO.password } });
    await openApp();
    await expectSignedIn(page);
    const signIns = (await accountLog(control)).filter((entry) => entry.path.startsWith('/api/auth/sign-in/'));
    expect(signIns).toHaveLength(1);
    // No stored token: the window opens at the login size and grows after the sign-in.
    await expectWindowCalls(page, host, [...LOGIN_PRESET, ...SHOW, ...MAIN_PRESET]);
  });

  test('a failed automatic sign-in shows its error once and keeps the fields', async ({ page, openApp, control }) => {
    await seedSavedAccounts(page, [savedDemoAccount({ autoLogin: true })]);
    const host = await installFakeHost(page, { passwords: { [DEMO.username]: DEMO.password } });
    await failNext(control, 'POST', '/api/auth/sign-in/username', 401, { code: 'INVALID_PASSWORD' });
    await openApp();
    // The login page's script comes after the splash; the automatic sign-in starts once it shows.
    await expectLoginPage(page);
    const form = loginForm(page);
    await expect(form.error).toHaveText('密码错误');
    await expect(form.identifier).toHaveValue(DEMO.username);
    // The page's sign-ins go through the host's proxy, which the settled page does not see as
    // requests: count the proxy's calls, each of which was made before the page came to rest.
    await settled(page);
    const proxied = host.calls.filter(
      (call) => call.cmd === 'sso_http' && (call.args.request as { url: string }).url.includes('/api/auth/sign-in/'),
    );
    expect(proxied).toHaveLength(1);
    const signIns = (await accountLog(control)).filter((entry) => entry.path.startsWith('/api/auth/sign-in/'));
    expect(signIns).toHaveLength(1);
  });

  test('a restart resumes the persistent session when the last account signs in automatically', async ({
    page,
    openApp,
    control,
  }) => {
    const { token } = (await control('POST', 'sessions', { userId: DEMO.id })) as { token: string };
    await seedSavedAccounts(page, [savedDemoAccount({ autoLogin: true })]);
    const host = await installFakeHost(page, { token, passwords: { [DEMO.username]: DEMO.password } });
    await openApp();
    await expectSignedIn(page);
    await expectWindowCalls(page, host, [...MAIN_PRESET, ...SHOW]);
    expect((await pageStorage(page)).sessionToken).toBe(token);
    expect((await accountLog(control)).filter((entry) => entry.path.startsWith('/api/auth/sign-in/'))).toEqual([]);
  });

  test('a restart without automatic sign-in shows the login page without asking the server', async ({
    page,
    openApp,
    control,
  }) => {
    const { token } = (await control('POST', 'sessions', { userId: DEMO.id })) as { token: string };
    await seedSavedAccounts(page, [savedDemoAccount()]);
    const host = await installFakeHost(page, { token });
    await openApp();
    await expectLoginPage(page);
    await expectWindowCalls(page, host, [...LOGIN_PRESET, ...SHOW]);
    expect(await accountLog(control)).toEqual([]);
  });

  test('a resumed session the server refuses opens large, then returns to the login size', async ({ page, openApp }) => {
    await seedSavedAccounts(page, [savedDemoAccount({ autoLogin: true })]);
    const host = await installFakeHost(page, { token: 'stale-token' });
    await openApp();
    await expectLoginPage(page);
    await expectWindowCalls(page, host, [...MAIN_PRESET, ...SHOW, ...LOGIN_PRESET]);
    expect(host.credentials.token).toBeNull();
  });

  test('a remembered password is never shown in clear; what the user types is', async ({ page, openApp }) => {
    await seedSavedAccounts(page, [savedDemoAccount()]);
    await installFakeHost(page, { passwords: { [DEMO.username]: DEMO.password } });
    await openApp();
    await expectLoginPage(page);
    const form = loginForm(page);
    const reveal = page.locator('.login-field-btn[title="显示密码"]');
    await expect(form.identifier).toHaveValue(DEMO.username);
    await expect(form.password).toHaveValue(DEMO.password);
    await expect(form.password).toHaveAttribute('type', 'password');
    await expect(reveal).toBeDisabled();

    // Typing over the remembered password keeps only what was typed.
    await form.password.press('End');
    await form.password.press('Z');
    await expect(form.password).toHaveValue('Z');
    await expect(reveal).toBeEnabled();
    await reveal.click();
    await expect(form.password).toHaveAttribute('type', 'text');
    await expect(page.locator('.login-field-btn[title="隐藏密码"]')).toBeVisible();

    // Choosing the saved account again brings the remembered password back, hidden.
    await page.getByRole('button', { name: '切换账号' }).click();
    await page.getByRole('option').filter({ hasText: DEMO.username }).click();
    await expect(form.password).toHaveValue(DEMO.password);
    await expect(form.password).toHaveAttribute('type', 'password');
    await expect(reveal).toBeDisabled();
  });

  test('the saved-account menu chooses and removes accounts', async ({ page, openApp }) => {
    await seedSavedAccounts(page, [
      savedDemoAccount(),
      { identifier: 'chen.haoran@example.com', name: '陈浩然', username: 'chenhaoran', userId: 'u_chen', remember: true, autoLogin: false, lastUsedAt: 1 },
    ]);
    const host = await installFakeHost(page, { passwords: { [DEMO.username]: DEMO.password } });
    await openApp();
    const form = loginForm(page);
    const menu = page.locator('.login-account-menu');
    const toggle = page.getByRole('button', { name: '切换账号' });

    await toggle.click();
    await expect(menu.getByRole('option')).toHaveText([/林晓雨\s*linxiaoyu/, /陈浩然\s*chen\.haoran@example\.com/]);
    await page.keyboard.press('Escape');
    await expect(menu).toBeVisible();
    await page.locator('.login-footer').click();
    await expect(menu).toBeHidden();

    await toggle.click();
    await menu.getByRole('option').filter({ hasText: '陈浩然' }).click();
    await expect(form.identifier).toHaveValue('chen.haoran@example.com');
    await expect(form.password).toHaveValue('');

    // Removing the account in the field empties the password but keeps the identifier.
    await form.identifier.fill(DEMO.username);
    await form.password.fill('typed');
    await toggle.click();
    await menu.getByRole('option').filter({ hasText: '林晓雨' }).hover();
    await menu.getByRole('option').filter({ hasText: '林晓雨' }).getByRole('button', { name: '删除此账号' }).click();
    await expect(form.password).toHaveValue('');
    await expect(form.identifier).toHaveValue(DEMO.username);
    // The credential store is written over the bridge, after the field is emptied.
    await expect.poll(() => host.credentials.passwords).toEqual({});
    await menu.getByRole('option').filter({ hasText: '陈浩然' }).hover();
    await menu.getByRole('option').filter({ hasText: '陈浩然' }).getByRole('button', { name: '删除此账号' }).click();
    await expect(menu).toBeHidden();
    await expect(toggle).toHaveCount(0);
  });

  test('the share overlay asks the main window to stop, and never sizes its window', async ({ page, openApp }) => {
    const host = await installFakeHost(page);
    await openApp('/?overlay=share');
    await page.getByRole('button', { name: '停止共享' }).click();
    await page.keyboard.press('Escape');
    const emits = () => host.calls.filter((call) => call.cmd === 'plugin:event|emit').map((call) => call.args);
    await expect.poll(emits).toEqual([
      { event: 'share:stop', payload: null },
      { event: 'share:stop', payload: null },
    ]);
    await settled(page);
    expect(host.windowCalls()).toEqual([]);
    expect(host.calls.some((call) => call.cmd === 'sso_http')).toBe(false);
  });
});
