import { expect, test } from '@playwright/test';
import { devserverControl, type Control } from '../harness/control';
import { devSettingsOf } from '../harness/fixtures';
import { startDevServer, type DevServerHandle } from '../harness/servers';
import { accountLog, DEMO, type LogEntry } from '../page/account-steps';
import { type DesktopSession, keyringRecord, startDesktopSession } from './desktopSession';
import { holdDevPorts, releaseDevPorts } from './devPorts';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';

// Sign-in in the real host against the devserver: the sign-on proxy of the host talks to the
// account server, the credential store is the desktop's keyring, and the next start of the
// process resumes the session. On a desktop of its own: every host on a desktop keeps its
// secrets in the one keyring entry of the application, so another check's host signing in
// meanwhile would write its own record over this one's.

let devserver: DevServerHandle;
let control: Control;
let desktop: DesktopSession;
let host: HostProcess | undefined;

// A returning host's first document asks the development ports whether its stored session holds.
test.beforeAll(async () => {
  await holdDevPorts();
  desktop = await startDesktopSession();
  devserver = await startDevServer();
  control = devserverControl(devserver.messagingUrl);
});
test.afterAll(async () => {
  await devserver?.stop();
  await desktop?.end();
  releaseDevPorts();
});
test.afterEach(() => host?.kill());

/** The host's page, reloaded with its settings pointed at this devserver. */
async function openPage(target: HostProcess): Promise<CdpPage> {
  const page = await target.page();
  await page.reloadWith(`window.__NUVIK_DEV_SETTINGS__ = ${JSON.stringify(devSettingsOf(devserver))};`);
  return page;
}

// A loaded machine can take a while for a sign-in and its animations.
async function waitUntil(page: CdpPage, expression: string, what: string, timeoutMs = 20_000): Promise<void> {
  await expect
    .poll(() => page.evaluate<boolean>(`Boolean(${expression})`).catch(() => false), { message: what, timeout: timeoutMs })
    .toBe(true);
}

const signedIn = `document.querySelector(${JSON.stringify(`button[aria-label="${DEMO.name}（在线）"]`)})`;
const loginTitle = "document.querySelector('.login-title')?.textContent === '登录 Nuvik'";
const fieldValue = (placeholder: string) => `document.querySelector('input[placeholder="${placeholder}"]')?.value`;

/** Types into a field the way a keyboard does (the page's own input events). */
async function typeInto(page: CdpPage, placeholder: string, text: string): Promise<void> {
  await page.evaluate(`(() => { const field = document.querySelector('input[placeholder="${placeholder}"]'); field.focus(); field.select(); return true; })()`);
  await page.send('Input.insertText', { text });
}

async function click(page: CdpPage, selector: string): Promise<void> {
  await page.evaluate(`(document.querySelector(${JSON.stringify(selector)}).click(), true)`);
}

/** Clicks the innermost element of the selector whose text is exactly this. */
async function clickText(page: CdpPage, selector: string, text: string): Promise<void> {
  await page.evaluate(
    `([...document.querySelectorAll(${JSON.stringify(selector)})].filter((node) => node.textContent.trim() === ${JSON.stringify(text)}).pop().click(), true)`,
  );
}

// Closes the page's own window after the evaluation has answered, once the page is at rest:
// closing it aborts whatever the page still sends (the sign-in's or the sign-out's requests).
async function quit(target: HostProcess, page: CdpPage): Promise<void> {
  await page.settled();
  await page.evaluate("setTimeout(() => window.__NUVIK_HOST__.invoke('plugin:window|close'), 50); true");
  expect(await target.exited).toBe(0);
}

async function socketOrigins(target: Control): Promise<string[]> {
  const { entries } = (await target('GET', 'log?server=messaging')) as { entries: LogEntry[] };
  return entries.filter((entry) => entry.path === '/ws').map((entry) => entry.headers.origin ?? '');
}

test('signs in through the host, keeps the account in the keyring and resumes it on the next start', async () => {
  test.setTimeout(150_000);
  await control('POST', 'reset');

  await test.step('first start: sign in with automatic sign-in on', async () => {
    host = await launchHost({ env: desktop.env });
    const page = await openPage(host);
    await waitUntil(page, loginTitle, 'the login page');
    await typeInto(page, '用户名或邮箱', DEMO.username);
    await typeInto(page, '密码', DEMO.password);
    await clickText(page, '.login-check', '自动登录');
    await click(page, '.login-submit');
    await waitUntil(page, signedIn, 'the main shell');

    // The sign-in went through the host's sign-on proxy (no browser origin) to this devserver;
    // the page itself opened the live socket of the messaging server.
    const signIns = (await accountLog(control)).filter((entry) => entry.path === '/api/auth/sign-in/username');
    expect(signIns).toHaveLength(1);
    expect(signIns[0]?.body).toMatchObject({ username: DEMO.username, password: DEMO.password });
    expect(signIns[0]?.headers.origin).toBeUndefined();
    await expect.poll(() => socketOrigins(control)).toContain('nuvik://localhost');
    await expect.poll(async () => (await page.invoke('plugin:window|inner_size')).value).toEqual({ width: 1000, height: 700 });

    // Token and password are in the keyring; browser storage keeps neither.
    const token = await page.evaluate<string>('sessionStorage.getItem("nv_bearer_token")');
    expect(token).toBeTruthy();
    await expect.poll(() => keyringRecord(desktop.env)).toMatchObject({ token, passwords: { [DEMO.username]: DEMO.password } });
    const local = await page.evaluate<string>('JSON.stringify({ ...localStorage })');
    expect(local).not.toContain(DEMO.password);
    expect(local).not.toContain(token);
    await quit(host, page);
  });

  await test.step('second start: the session resumes without signing in again', async () => {
    await control('DELETE', 'log');
    host = await launchHost({ dataHome: host!.dataHome, env: desktop.env });
    const page = await openPage(host);
    await waitUntil(page, signedIn, 'the resumed main shell');
    const requests = (await accountLog(control)).map((entry) => `${entry.method} ${entry.path}`);
    expect(requests.filter((line) => line.includes('/sign-in/'))).toEqual([]);
    expect(requests).toContain('GET /api/auth/get-session');

    await click(page, `button[aria-label="${DEMO.name}（在线）"]`);
    await clickText(page, '[role="menu"] *', '退出登录');
    await waitUntil(page, loginTitle, 'the login page after signing out');
    await expect.poll(async () => (await keyringRecord(desktop.env))?.token ?? null).toBeNull();
    await quit(host, page);
  });

  await test.step('third start after signing out: the login page offers the remembered account', async () => {
    await control('DELETE', 'log');
    host = await launchHost({ dataHome: host!.dataHome, env: desktop.env });
    const page = await openPage(host);
    await waitUntil(page, loginTitle, 'the login page');
    await waitUntil(page, `${fieldValue('用户名或邮箱')} === ${JSON.stringify(DEMO.username)}`, 'the saved identifier');
    // The password comes from the keyring and stays hidden.
    expect(await page.evaluate(fieldValue('密码'))).toBe(DEMO.password);
    expect(await page.evaluate(`document.querySelector('input[placeholder="密码"]').type`)).toBe('password');
    // No sign-in follows of itself: the page gives no sign of having decided against one (it
    // would go through the host's sign-on proxy, outside the page's requests), so the check
    // watches the account server for a while after the page has come to rest.
    await page.settled();
    await page.evaluate('new Promise((done) => setTimeout(done, 500))');
    expect((await accountLog(control)).filter((entry) => entry.path.startsWith('/api/auth/sign-in/'))).toEqual([]);
    page.close();
  });
});
