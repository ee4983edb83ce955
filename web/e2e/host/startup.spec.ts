import { expect, test } from '@playwright/test';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';

// The real nuvik binary: start-up, the host commands' answers, window rules, exit.

let host: HostProcess;

// Closes the page's own window after the evaluation has answered (a document that is
// going away never answers it).
async function closeMainWindow(page: CdpPage): Promise<void> {
  await page.evaluate("setTimeout(() => window.__NUVIK_HOST__.invoke('plugin:window|close'), 50); true");
}

test.afterEach(() => host?.kill());

test('serves index.html from the executable in the window "main" at 340 by 500', async () => {
  host = await launchHost();
  const page = await host.page();
  expect(await page.evaluate('location.href')).toBe('nuvik://localhost/index.html');
  expect(await page.evaluate('window.__NUVIK_HOST__.window.label')).toBe('main');
  expect(await page.evaluate('window.__NUVIK_HOST__.os.platform')).toBe('linux');
  expect(await page.evaluate('document.title')).toBe('Nuvik');
  expect((await page.invoke('plugin:window|get_all_windows')).value).toEqual(['main']);
  expect((await page.invoke('plugin:window|inner_size')).value).toEqual({ width: 340, height: 500 });
  page.close();
});

test('answers greet, unknown commands and argument errors with their exact texts', async () => {
  host = await launchHost();
  const page = await host.page();
  expect(await page.invoke('greet', { name: 'Ann' })).toEqual({
    ok: true,
    value: "Hello, Ann! You've been greeted from the Nuvik host.",
  });
  const refusals: Array<[string, unknown, string]> = [
    ['Greet', { name: 'Ann' }, 'Command Greet not found'],
    ['no_such_command', {}, 'Command no_such_command not found'],
    ['greet', {}, 'invalid args `name` for command `greet`: command greet missing required key name'],
    ['save_file', { path: '/tmp/x' }, 'invalid args `bytes` for command `save_file`: command save_file missing required key bytes'],
    ['save_file', { path: '/tmp/x', bytes: 'abc' }, 'invalid args `bytes` for command `save_file`: invalid type: string "abc", expected a sequence'],
    ['save_file', { path: '/tmp/x', bytes: [1, 256] }, 'invalid args `bytes` for command `save_file`: invalid value: integer `256`, expected u8'],
    ['set_unread_badge', { count: -1 }, 'invalid args `count` for command `set_unread_badge`: invalid value: integer `-1`, expected u32'],
    ['set_unread_badge', { count: 4294967296 }, 'invalid args `count` for command `set_unread_badge`: invalid value: integer `4294967296`, expected u32'],
    ['sso_http', {}, 'invalid args `request` for command `sso_http`: command sso_http missing required key request'],
    ['start_screen_capture', { sourceId: 'display:0' }, 'invalid args `onFrame` for command `start_screen_capture`: command start_screen_capture missing required key onFrame'],
    ['plugin:window|set_title', { title: 'x' }, 'plugin:window|set_title not allowed: no permission grants this command'],
  ];
  for (const [cmd, args, error] of refusals) {
    expect(await page.invoke(cmd, args), cmd).toEqual({ ok: false, error });
  }
  // A raw byte body where an argument object was expected.
  expect(
    await page.evaluate(
      "window.__NUVIK_HOST__.invoke('save_file', new Uint8Array([1, 2])).then(() => 'resolved', e => e)",
    ),
  ).toBe(
    'invalid args `path` for command `save_file`: command save_file expected a value for key path but the IPC call used a bytes payload',
  );
  expect(await page.invoke('set_unread_badge', { count: 3 })).toEqual({ ok: true, value: null });
  expect(await page.invoke('set_unread_badge', { count: 0 })).toEqual({ ok: true, value: null });
  page.close();
});

test('without a tray host the tray failure is one line on standard error and the page works', async () => {
  host = await launchHost();
  const page = await host.page();
  expect((await page.invoke('greet', { name: '' })).ok).toBe(true);
  // Besides the host's own line only the engine's notices of what these runs turn on (no
  // sandbox, a DevTools endpoint): none of its start-up configuration.
  const harnessNotices = [/^Sandboxing disabled by user\.$/, /^DevTools listening on /, /^Remote debugging server started/];
  const lines = host
    .stderr()
    .split('\n')
    .filter((line) => line.trim() !== '' && !harnessNotices.some((notice) => notice.test(line)));
  expect(lines).toEqual(['托盘初始化失败: no system tray is available on this desktop']);
  page.close();
});

test('refuses top-level navigation away from the application and new windows', async () => {
  host = await launchHost();
  const page = await host.page();
  await page.evaluate('window.sameDocument = true');
  // The engine reports each attempt once it has been put to the host: a window as opened, a
  // navigation as no longer scheduled; an accepted one would then start loading the frame.
  await page.send('Page.enable');
  const events: Array<{ method: string; frameId?: string }> = [];
  const stop = page.on(
    ['Page.windowOpen', 'Page.frameScheduledNavigation', 'Page.frameClearedScheduledNavigation', 'Page.frameStartedLoading'],
    (message) => events.push({ method: message.method as string, frameId: (message.params as { frameId?: string }).frameId }),
  );
  // Started after the evaluation has answered, so a refused attempt cannot hold it up.
  const windows = ["window.open('https://example.com/')"];
  const navigations = [
    "location.href = 'https://example.com/'",
    "location = 'about:blank'",
    "location.assign('about:blank#top')",
    "location.replace('about:srcdoc')",
  ];
  for (const attempt of [...windows, ...navigations]) await page.evaluate(`setTimeout(() => { ${attempt}; }, 0); true`);
  const count = (method: string) => events.filter((event) => event.method === method).length;
  await expect
    .poll(() => [count('Page.windowOpen'), count('Page.frameClearedScheduledNavigation')])
    .toEqual([windows.length, navigations.length]);
  stop();
  const mainFrames = new Set(events.filter((event) => event.method === 'Page.frameScheduledNavigation').map((event) => event.frameId));
  expect(events.filter((event) => event.method === 'Page.frameStartedLoading' && mainFrames.has(event.frameId))).toEqual([]);
  expect(await page.evaluate('[location.href, window.sameDocument]')).toEqual(['nuvik://localhost/index.html', true]);
  expect((await page.invoke('greet', { name: 'still here' })).ok).toBe(true);
  expect((await page.invoke('plugin:window|get_all_windows')).value).toEqual(['main']);
  page.close();
});

test('a blank page the engine loads without asking gives way to the application again', async () => {
  host = await launchHost();
  const page = await host.page();
  // Navigations from outside the document (here the DevTools endpoint) pass no page script.
  await page.send('Page.navigate', { url: 'about:blank' });
  page.close();
  const back = await host.page();
  expect(await back.evaluate('location.href')).toBe('nuvik://localhost/index.html');
  expect((await back.invoke('greet', { name: 'back' })).ok).toBe(true);
  back.close();
});

test('closing the window "main" ends the process with exit code 0', async () => {
  host = await launchHost();
  const page = await host.page();
  await closeMainWindow(page);
  expect(await host.exited).toBe(0);
});

test('keeps browser storage between runs', async () => {
  host = await launchHost();
  const first = await host.page();
  await first.evaluate("localStorage.setItem('nv-e2e-kept', 'yes'); true");
  await closeMainWindow(first);
  expect(await host.exited).toBe(0);
  host = await launchHost({ dataHome: host.dataHome });
  const second = await host.page();
  expect(await second.evaluate("localStorage.getItem('nv-e2e-kept')")).toBe('yes');
  second.close();
});
