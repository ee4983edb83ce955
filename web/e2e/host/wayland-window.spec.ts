import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { expect, test } from '@playwright/test';
import { devSettingsOf } from '../harness/fixtures';
import { type DevServerHandle, startDevServer } from '../harness/servers';
import { DEMO } from '../page/account-steps';
import { BusConnection } from './atspiBus';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';
import { startWaylandSession, type SwayWindow, type WaylandSession } from './waylandSession';

// The frameless window on a Wayland desktop of each check's own (sway), played with real pointer
// presses: natively (QT_QPA_PLATFORM=wayland) and, where X11 behaves differently, through
// XWayland. Sway keeps every window floating that starts at a fixed size, as the login window
// does, and maximises and minimises no floating window.

const run = promisify(execFile);

let session: WaylandSession | undefined;
let host: HostProcess | undefined;
let devserver: DevServerHandle | undefined;
test.afterEach(async () => {
  host?.kill();
  await session?.end();
  await devserver?.stop();
  session = host = devserver = undefined;
});

type Platform = 'wayland' | 'xcb';
interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

async function launchOnWayland(platform: Platform): Promise<{ page: CdpPage; pid: number; desktop: WaylandSession }> {
  const desktop = await startWaylandSession();
  session = desktop;
  host = await launchHost({ env: { ...desktop.env, QT_QPA_PLATFORM: platform } });
  const page = await host.page();
  const pid = host.child.pid ?? 0;
  await expect.poll(async () => (await desktop.windowOf(pid))?.visible ?? false).toBe(true);
  return { page, pid, desktop };
}

const windowOf = async (pid: number): Promise<SwayWindow> => {
  const shown = await session?.windowOf(pid);
  if (!shown) throw new Error(`sway shows no window of process ${pid}`);
  return shown;
};

/** The element's box in the page, which is the window's content (one CSS pixel to a layout pixel). */
const boxOf = (page: CdpPage, selector: string) =>
  page.evaluate<Rect>(
    `(() => { const { x, y, width, height } = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect(); return { x, y, width, height }; })()`,
  );

/** Presses and releases the left button at layout pixel x, y through sway's seat. */
async function clickAt(desktop: WaylandSession, x: number, y: number): Promise<void> {
  await desktop.sway('seat', '-', 'cursor', 'set', String(Math.round(x)), String(Math.round(y)));
  await desktop.press();
  await desktop.release();
}

/** The buttons of the page that got a click since `recordClicks`, by their labels. */
const clicked = (page: CdpPage) => page.evaluate<string[]>('window.__clicked');
const recordClicks = (page: CdpPage) =>
  page.evaluate(
    "window.__clicked = []; document.addEventListener('click', (event) => window.__clicked.push(event.target.closest('button')?.getAttribute('aria-label') ?? ''), true); true",
  );

test('natively, dragging the title bar with real presses moves the window and does not resize it', async () => {
  const { page, pid, desktop } = await launchOnWayland('wayland');
  // The main window's frame, as the page asks for it after signing in: resizable, with resize
  // borders, and centred (which a Wayland window cannot do).
  for (const [command, args] of [
    ['set_resizable', { value: true }],
    ['set_min_size', { width: 860, height: 600 }],
    ['set_size', { width: 1000, height: 700 }],
    ['center', {}],
  ] as const) {
    expect(await page.invoke(`plugin:window|${command}`, args)).toEqual({ ok: true, value: null });
  }
  await expect.poll(async () => (await windowOf(pid)).content).toMatchObject({ width: 1000, height: 700 });
  await page.settled();
  const start = (await windowOf(pid)).content;
  const bar = await boxOf(page, '.login-titlebar');
  // The title bar's left part, well inside the window.
  const grab = { x: start.x + 40, y: start.y + bar.y + bar.height / 2 };
  // Sway takes the pointer from the window once it moves (or resizes) it, which the page sees as
  // the pointer leaving: the motion that follows moves the window from where it was pressed.
  await page.evaluate(
    "window.__pointerLeft = false; document.addEventListener('mouseleave', (event) => { if (event.target === document) window.__pointerLeft = true; }, true); true",
  );
  await desktop.sway('seat', '-', 'cursor', 'set', String(Math.round(grab.x)), String(Math.round(grab.y)));
  await desktop.press();
  await expect.poll(() => page.evaluate<boolean>('window.__pointerLeft')).toBe(true);
  await desktop.pointTo(grab.x + 300, grab.y + 200);
  await expect.poll(async () => (await windowOf(pid)).content).toEqual({ ...start, x: start.x + 300, y: start.y + 200 });
  await desktop.release();
  expect((await windowOf(pid)).content).toEqual({ ...start, x: start.x + 300, y: start.y + 200 });
  expect((await page.invoke('plugin:window|inner_size')).value).toEqual({ width: 1000, height: 700 });
});

/** Signs in on the host's page against this check's devserver; resolves once the main shell is at rest. */
async function signIn(page: CdpPage, pid: number): Promise<void> {
  devserver = await startDevServer();
  await page.reloadWith(`window.__NUVIK_DEV_SETTINGS__ = ${JSON.stringify(devSettingsOf(devserver))};`);
  await expect
    .poll(() => page.evaluate<boolean>("document.querySelector('.login-title')?.textContent === '登录 Nuvik'"))
    .toBe(true);
  await page.settled();
  for (const [placeholder, text] of [
    ['用户名或邮箱', DEMO.username],
    ['密码', DEMO.password],
  ]) {
    await page.evaluate(`(() => { const field = document.querySelector('input[placeholder="${placeholder}"]'); field.focus(); field.select(); return true; })()`);
    await page.send('Input.insertText', { text });
  }
  await page.evaluate("(document.querySelector('.login-submit').click(), true)");
  await expect
    .poll(() => page.evaluate<boolean>(`Boolean(document.querySelector('button[aria-label="${DEMO.name}（在线）"]'))`), {
      timeout: 20_000,
    })
    .toBe(true);
  await expect.poll(async () => (await windowOf(pid)).content).toMatchObject({ width: 1000, height: 700 });
  await page.settled();
}

/** What the page shows of the maximised state: its title bar button, and the host's answer it reads. */
const pageMaximized = async (page: CdpPage) => ({
  button: await page.evaluate<string>(
    "[...document.querySelectorAll('.tb-window-buttons button')].map((button) => button.getAttribute('aria-label')).find((label) => label === '最大化' || label === '还原')",
  ),
  host: (await page.invoke('plugin:window|is_maximized')).value,
});
/** Sway's answer: a maximised window covers its workspace, which no floating window does here. */
async function swayMaximized(desktop: WaylandSession, pid: number): Promise<boolean> {
  const { content } = await windowOf(pid);
  const workspaces = (await desktop.sway('-t', 'get_workspaces')) as Array<{ focused: boolean; rect: Rect }>;
  const area = workspaces.find((workspace) => workspace.focused)?.rect;
  return content.width >= (area?.width ?? Infinity) && content.height >= (area?.height ?? Infinity);
}

/** Presses a title bar button; the page may be gone once it is released. */
async function pressButton(desktop: WaylandSession, page: CdpPage, pid: number, label: string): Promise<void> {
  const { content } = await windowOf(pid);
  const button = await boxOf(page, `.tb-window-buttons button[aria-label="${label}"]`);
  await clickAt(desktop, content.x + button.x + button.width / 2, content.y + button.y + button.height / 2);
}

/** Presses a title bar button and waits until the page got the click. */
async function pressAndSee(desktop: WaylandSession, page: CdpPage, pid: number, label: string): Promise<void> {
  const before = (await clicked(page)).length;
  await pressButton(desktop, page, pid, label);
  await expect.poll(async () => (await clicked(page)).slice(before)).toEqual([label]);
}

for (const platform of ['wayland', 'xcb'] as const) {
  test(`${platform === 'xcb' ? 'through XWayland' : 'natively'}, the window buttons get real presses and the page's maximised state is sway's`, async () => {
    test.setTimeout(60_000);
    const { page, pid, desktop } = await launchOnWayland(platform);
    await signIn(page, pid);
    await recordClicks(page);

    for (const round of ['first', 'second']) {
      await pressAndSee(desktop, page, pid, '最大化');
      const { xid } = await windowOf(pid);
      if (xid !== undefined) {
        // Sway's X window manager marks the window maximised as asked, and leaves it as it is.
        const netState = async () =>
          (await run('xprop', ['-display', desktop.env.DISPLAY, '-id', String(xid), '_NET_WM_STATE'])).stdout;
        await expect.poll(netState, { message: round }).toContain('_NET_WM_STATE_MAXIMIZED_VERT');
      }
      expect(await swayMaximized(desktop, pid), round).toBe(false);
      expect(await pageMaximized(page), round).toEqual({ button: '最大化', host: false });
    }

    await pressAndSee(desktop, page, pid, '最小化');
    expect((await windowOf(pid)).visible).toBe(true);
    expect(await pageMaximized(page)).toEqual({ button: '最大化', host: false });

    await pressButton(desktop, page, pid, '关闭');
    expect(await host?.exited).toBe(0);
  });
}

test("natively, the tray icon's activation brings back a window that another workspace hides", async () => {
  const { pid, desktop } = await launchOnWayland('wayland');
  const bus = await BusConnection.open(desktop.env.DBUS_SESSION_BUS_ADDRESS);
  try {
    const items = async () =>
      ((
        await bus.call(
          'org.kde.StatusNotifierWatcher',
          '/StatusNotifierWatcher',
          'org.freedesktop.DBus.Properties',
          'Get',
          'org.kde.StatusNotifierWatcher',
          'RegisteredStatusNotifierItems',
        )
      )[0] ?? []) as string[];
    // swaybar's tray lists the icon as its bus name and object path.
    await expect.poll(items).toHaveLength(1);
    const [item = ''] = await items();
    const slash = item.indexOf('/');
    await desktop.sway('workspace', '2');
    await expect.poll(async () => (await windowOf(pid)).visible).toBe(false);

    await bus.call(item.slice(0, slash), item.slice(slash), 'org.kde.StatusNotifierItem', 'Activate', 0, 0);
    await expect.poll(async () => (await windowOf(pid)) as Partial<SwayWindow>).toMatchObject({ visible: true, focused: true });
  } finally {
    bus.close();
  }
});
