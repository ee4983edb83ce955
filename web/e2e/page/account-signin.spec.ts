import { expect, settled, slowMotion, test } from '../harness/fixtures';
import {
  accountLog,
  DEMO,
  enableTwoFactor,
  expectLoginPage,
  expectSignedIn,
  failNext,
  loginForm,
  signInThroughForm,
  signOutThroughMenu,
} from './account-steps';

// Sign-in in a plain browser: the page's own fetch talks to the devserver's account server.

test.describe('sign-in in a plain browser', () => {
  // Sign-ins with their animations are slow on a busy machine.
  test.describe.configure({ timeout: 60_000 });

  // Request counts below start from a clean server, whatever ran before on this worker.
  test.beforeEach(async ({ control }) => {
    await control('POST', 'reset');
  });

  for (const { by, identifier, path } of [
    { by: 'e-mail', identifier: DEMO.email, path: '/api/auth/sign-in/email' },
    { by: 'user name', identifier: `  ${DEMO.username} `, path: '/api/auth/sign-in/username' },
  ]) {
    test(`by ${by}`, async ({ openApp, control }) => {
      const page = await openApp();
      await expectLoginPage(page);
      await signInThroughForm(page, identifier, DEMO.password);
      await expectSignedIn(page);
      const signIns = (await accountLog(control)).filter((entry) => entry.path.startsWith('/api/auth/sign-in/'));
      expect(signIns.map((entry) => entry.path)).toEqual([path]);
      expect(signIns[0]?.body).toMatchObject({ password: DEMO.password, rememberMe: true });
      // The token is this window's session copy only; the list of saved accounts has no password.
      const stored = await page.evaluate(() => ({
        token: sessionStorage.getItem('nv_bearer_token'),
        accounts: localStorage.getItem('nv_accounts'),
        local: JSON.stringify({ ...localStorage }),
      }));
      expect(stored.token).toBeTruthy();
      expect(JSON.parse(stored.accounts ?? '[]')).toMatchObject([{ identifier: identifier.trim(), userId: DEMO.id }]);
      expect(stored.local).not.toContain(DEMO.password);
      expect(stored.local).not.toContain(stored.token);
    });
  }

  test('an empty field asks for both, without a request', async ({ openApp, control }) => {
    const page = await openApp();
    const form = loginForm(page);
    await form.identifier.fill('   ');
    await form.password.fill('x');
    await form.password.press('Enter');
    await expect(form.error).toHaveText('请输入账号和密码');
    // A request the page had sent would be answered, and so logged, before it settles.
    await settled(page);
    expect((await accountLog(control)).filter((entry) => entry.method === 'POST')).toEqual([]);
  });

  test('every sign-in failure shows its text and leaves the form usable', async ({ openApp, control, page }) => {
    test.setTimeout(120_000);
    await openApp();
    const form = loginForm(page);
    const rows: Array<{ status: number; body?: unknown; text: string }> = [
      // Neighbouring rows differ in text, so each row's answer is seen to arrive.
      { status: 401, body: { code: 'INVALID_USERNAME_OR_PASSWORD', message: 'x' }, text: '账号或密码错误' },
      { status: 404, body: { code: 'USER_NOT_FOUND', message: 'no user' }, text: '账号不存在' },
      { status: 401, body: { code: 'INVALID_EMAIL_OR_PASSWORD' }, text: '账号或密码错误' },
      { status: 401, body: { code: 'INVALID_PASSWORD' }, text: '密码错误' },
      { status: 401, text: '账号或密码错误' },
      { status: 403, body: { code: 'EMAIL_NOT_VERIFIED' }, text: '邮箱尚未验证,请先前往网页端完成验证' },
      { status: 400, body: { code: 'TOO_MANY_REQUESTS' }, text: '尝试过于频繁,请稍后再试' },
      { status: 503, body: { message: '认证服务维护中' }, text: '认证服务维护中' },
      { status: 429, text: '尝试过于频繁,请稍后再试' },
      { status: 502, text: '登录失败(502)' },
      { status: 200, body: { user: { id: DEMO.id, name: DEMO.name } }, text: '登录成功但未获取到会话令牌,请稍后重试' },
      { status: 200, body: { token: 'tok-only' }, text: '登录成功但未获取到账号信息' },
    ];
    await form.identifier.fill(DEMO.username);
    await form.password.fill(DEMO.password);
    for (const row of rows) {
      await test.step(`${row.status} ${JSON.stringify(row.body ?? null)}`, async () => {
        await failNext(control, 'POST', '/api/auth/sign-in/username', row.status, row.body);
        await form.submit.click();
        await expect(form.error).toHaveText(row.text);
        await expect(form.submit).toBeEnabled();
      });
    }
    await expect(form.identifier).toHaveValue(DEMO.username);
  });

  test('an unreachable account server and a two-step account each say so', async ({ openApp, control, page }) => {
    await openApp();
    const form = loginForm(page);
    await page.route('**/api/auth/sign-in/**', (route) => route.abort('connectionrefused'));
    await signInThroughForm(page, DEMO.email, DEMO.password);
    await expect(form.error).toHaveText('无法连接认证服务器,请检查网络');
    await page.unroute('**/api/auth/sign-in/**');

    // The page cannot see the verification cookie, so two-step accounts cannot finish here.
    await enableTwoFactor(control, DEMO.id);
    await form.submit.click();
    // The account server checks the password before it answers, which a busy machine stretches.
    await settled(page);
    await expect(form.error).toHaveText('该账号已开启两步验证,请在桌面客户端或网页端登录');
  });

  test('a reload resumes the session; sign-out ends it for good', async ({ openApp, control, page }) => {
    await openApp();
    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectSignedIn(page);

    await control('DELETE', 'log');
    await page.reload();
    await expectSignedIn(page);
    // Avatar images come from the account server too; the session itself is checked once.
    const afterReload = (await accountLog(control)).filter((entry) => !entry.path.startsWith('/api/avatar/'));
    expect(afterReload.map((entry) => `${entry.method} ${entry.path}`)).toEqual(['GET /api/auth/get-session']);

    await signOutThroughMenu(page);
    await expectLoginPage(page);
    await expect.poll(async () => (await accountLog(control)).some((entry) => entry.path === '/api/auth/sign-out')).toBe(true);
    expect(await page.evaluate(() => [sessionStorage.getItem('nv_bearer_token'), sessionStorage.getItem('nv_session_active')])).toEqual([null, null]);

    await page.reload();
    await expectLoginPage(page);
    // The login page offers the account again, with the identifier filled in.
    await expect(loginForm(page).identifier).toHaveValue(DEMO.username);
  });

  test('a session the server refuses on reload returns to the login page', async ({ openApp, control, page }) => {
    await openApp();
    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectSignedIn(page);
    await failNext(control, 'GET', '/api/auth/get-session', 401);
    await page.reload();
    await expectLoginPage(page);
    expect(await page.evaluate(() => sessionStorage.getItem('nv_bearer_token'))).toBeNull();
  });

  test('a failing account server at reload keeps the session', async ({ openApp, control, page }) => {
    await openApp();
    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectSignedIn(page);
    await failNext(control, 'GET', '/api/auth/get-session', 503);
    await page.reload();
    // Signed in without the account user: the shell takes the name from the messaging server.
    await expectSignedIn(page);
  });

  for (const scheme of ['light', 'dark'] as const) {
    test(`the spinner stands out on the button while signing in (${scheme})`, async ({ openApp, page }) => {
      await page.emulateMedia({ colorScheme: scheme });
      // The entry fade plays slowly, as on a slow machine, and the form is used while it runs.
      await slowMotion(page, 8);
      await openApp();
      await expect(page.locator('html')).toHaveAttribute('data-theme', scheme);
      // The sign-in request waits until the colours are read, so the spinner stays up.
      let release = () => undefined as void;
      const held = new Promise<void>((resolve) => (release = resolve));
      await page.route('**/api/auth/sign-in/**', async (route) => {
        await held;
        await route.continue();
      });
      await signInThroughForm(page, DEMO.username, DEMO.password);
      const spinner = page.locator('.login-submit .login-spin');
      await expect(spinner).toBeVisible();
      await settled(page, { requests: false });
      const ratio = await spinner.evaluate(renderedContrast);
      release();
      // Three to one is the least a drawn shape needs to be seen against its background.
      expect(ratio).toBeGreaterThanOrEqual(3);
      await expectSignedIn(page);
    });
  }

  test('in a plain browser there are no window buttons and the flags read "web"', async ({ openApp, page }) => {
    await openApp();
    await expectLoginPage(page);
    await expect(page.getByRole('button', { name: '最小化' })).toHaveCount(0);
    await expect(page.getByRole('button', { name: '关闭' })).toHaveCount(0);
    const frame = page.locator('[data-platform]');
    await expect(frame).toHaveAttribute('data-platform', 'web');
    await expect(frame).toHaveAttribute('data-desktop-host', 'false');
    await expect(page.locator('.login-footer')).toHaveText(/^纽维统一账号 · 127\.0\.0\.1:\d+$/);
  });

  test('the share overlay shows only its pill', async ({ openApp, control, page }) => {
    await openApp('/?overlay=share');
    await expect(page.locator('.share-overlay')).toContainText('正在共享屏幕');
    await expect(page.getByRole('button', { name: '停止共享' })).toBeVisible();
    await expect(page.locator('.login-root')).toHaveCount(0);
    await page.keyboard.press('Escape');
    await settled(page);
    expect(await accountLog(control)).toEqual([]);
  });

  test('the share overlay changes its look only a few times a second', async ({ openApp, page }) => {
    // The pill is on the screen being shared: each change of its pixels is a frame the
    // capture grabs, encodes and sends, so an animation that eases on every display frame
    // turns a still screen into a full-rate share.
    await openApp('/?overlay=share');
    await settled(page);
    const animations = await page.locator('.share-overlay').evaluate((pill) =>
      pill.getAnimations({ subtree: true }).map((animation) => {
        const effect = animation.effect as KeyframeEffect;
        return {
          durationMs: Number(effect.getComputedTiming().duration),
          easing: effect.getTiming().easing,
          keyframes: effect.getKeyframes().map((frame) => frame.easing),
        };
      }),
    );
    expect(animations.length).toBeGreaterThan(0);
    for (const { durationMs, easing, keyframes } of animations) {
      expect(easing).toBe('linear');
      // Each interval between keyframes changes the look once per step.
      const changes = keyframes.slice(0, -1).reduce((sum, frame) => {
        const steps = /^steps\((\d+)/.exec(frame);
        return sum + (steps ? Number(steps[1]) : Number.POSITIVE_INFINITY);
      }, 0);
      expect(changes / (durationMs / 1000)).toBeLessThanOrEqual(4);
    }
  });
});

/** Contrast of an icon's stroke with the button behind it, as drawn: the button's and its
 * ancestors' opacity blend both over what lies under the button. */
function renderedContrast(icon: Element): number {
  type Rgba = [number, number, number, number];
  const parse = (text: string): Rgba => {
    const parts = (text.match(/[\d.]+/g) ?? []).map(Number);
    return [parts[0] ?? 0, parts[1] ?? 0, parts[2] ?? 0, parts[3] ?? 1];
  };
  const over = (top: Rgba, under: Rgba): Rgba => {
    const alpha = top[3];
    return [0, 1, 2].map((i) => top[i]! * alpha + under[i]! * (1 - alpha)).concat(1) as Rgba;
  };
  const button = icon.closest('button')!;
  let behind: Rgba = [255, 255, 255, 1];
  for (let node = button.parentElement; node; node = node.parentElement) {
    const colour = parse(getComputedStyle(node).backgroundColor);
    if (colour[3] > 0) {
      behind = colour;
      break;
    }
  }
  let opacity = 1;
  for (let node: Element | null = button; node; node = node.parentElement) opacity *= Number(getComputedStyle(node).opacity);
  const face = over(parse(getComputedStyle(button).backgroundColor), behind);
  const stroke = over(parse(getComputedStyle(icon.querySelector('path, circle') ?? icon).stroke), face);
  const seen = (colour: Rgba): Rgba => over([colour[0], colour[1], colour[2], opacity], behind);
  const luminance = (colour: Rgba) => {
    const [r, g, b] = [0, 1, 2].map((i) => {
      const c = colour[i]! / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
  };
  const [light, dark] = [luminance(seen(stroke)), luminance(seen(face))].sort((a, b) => b - a);
  return (light! + 0.05) / (dark! + 0.05);
}
