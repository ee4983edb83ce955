import { expect, test } from '@playwright/test';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';
import { startTrayHost, type TrayHost } from './trayHost';

// The tray icon of the real binary in a stand-in notification area: its tooltip and menu,
// which clicks bring the window "main" back, and the quit item.

let tray: TrayHost;
let host: HostProcess;
test.afterEach(() => {
  host?.kill();
  tray?.close();
});

async function launchWithTray(): Promise<CdpPage> {
  tray = await startTrayHost();
  // A display of its own, so that no other test's window takes the input focus.
  host = await launchHost({ env: { ...tray.env, DISPLAY: '' } });
  const page = await host.page();
  await tray.item;
  return page;
}

const state = async (page: CdpPage) => ({
  minimized: (await page.invoke('plugin:window|is_minimized')).value,
  visible: (await page.invoke('plugin:window|is_visible')).value,
});

async function minimize(page: CdpPage): Promise<void> {
  expect(await page.invoke('plugin:window|minimize')).toEqual({ ok: true, value: null });
  expect((await state(page)).minimized).toBe(true);
}

test('shows the tooltip "Nuvik" and a menu of "打开纽维" then "退出", both enabled', async () => {
  await launchWithTray();
  expect(await tray.ask('tooltip')).toEqual({ tooltip: 'Nuvik' });
  expect((await tray.menu()).map(({ label, enabled }) => ({ label, enabled }))).toEqual([
    { label: '打开纽维', enabled: true },
    { label: '退出', enabled: true },
  ]);
  expect(host.stderr()).not.toContain('托盘初始化失败');
});

test('a left click restores, shows and focuses the window "main"; right and middle clicks leave it', async () => {
  const page = await launchWithTray();
  await expect.poll(async () => (await state(page)).visible).toBe(true);
  await minimize(page);
  // The icon's application answers each click after its handler has run.
  for (const click of ['context', 'secondary']) {
    expect(await tray.ask(click)).toEqual({ done: click });
    expect(await state(page), click).toEqual({ minimized: true, visible: true });
  }
  expect(await tray.ask('activate')).toEqual({ done: 'activate' });
  expect(await state(page)).toEqual({ minimized: false, visible: true });
  await expect.poll(async () => (await page.invoke('plugin:window|is_focused')).value).toBe(true);

  await minimize(page);
  expect(await tray.choose('打开纽维')).toEqual({ done: 'click' });
  expect(await state(page)).toEqual({ minimized: false, visible: true });
});

test('"退出" ends the process with exit code 0', async () => {
  await launchWithTray();
  void tray.choose('退出');
  expect(await host.exited).toBe(0);
});

test('with the share overlay open, closing "main" keeps the application, "打开纽维" does nothing and "退出" ends it with 0', async () => {
  const page = await launchWithTray();
  const created = await page.invoke('plugin:webview|create_webview_window', {
    options: { label: 'share-overlay', url: 'index.html?overlay=share', title: '屏幕共享', width: 360, height: 200 },
  });
  expect(created.ok, JSON.stringify(created)).toBe(true);
  const overlay = await host.page('nuvik://localhost/index.html?overlay=share');
  await page.evaluate("setTimeout(() => window.__NUVIK_HOST__.invoke('plugin:window|close'), 0); true");
  await expect.poll(async () => (await overlay.invoke('plugin:window|get_all_windows')).value).toEqual(['share-overlay']);
  expect(await tray.choose('打开纽维')).toEqual({ done: 'click' });
  expect((await overlay.invoke('plugin:window|get_all_windows')).value).toEqual(['share-overlay']);
  expect(host.child.exitCode).toBeNull();
  void tray.choose('退出');
  expect(await host.exited).toBe(0);
});
