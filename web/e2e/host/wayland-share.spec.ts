import { execFile } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { chromium, expect, test, type Browser, type Page } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../harness/chromium';
import { devserverControl, type Control } from '../harness/control';
import { startDevServer, startPageServer, type DevServerHandle, type PageServerHandle } from '../harness/servers';
import { CHEN, LIN, sessionOf } from '../page/messenger-steps';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';
import { hex, type Rgb } from './paintWindow';
import {
  browserJoins,
  createRoom,
  expectRemoteScreen,
  expectShareEnded,
  hostJoins,
  MEMBER_ARGS,
  pick,
  shareButton,
  signedInHostPage,
  signedInMemberPage,
  waitUntil,
} from './shareRoom';
import { startWaylandSession, type WaylandSession, type WaylandSessionOptions } from './waylandSession';

// Screen sharing on a Wayland desktop of each check's own (scripts/wayland-session.sh): the host
// captures through the desktop's ScreenCast portal, whose dialog answers with the output the
// session's cast-choice names, and reads the cast from PipeWire; the other member of the room, a
// headless Chromium page, shows the background colour of the chosen output. Natively
// (QT_QPA_PLATFORM=wayland), and through XWayland where X11 capture would offer a screen of its
// own, which shows the X clients alone.

const run = promisify(execFile);

const RED: Rgb = [255, 0, 0];
const BLUE: Rgb = [0, 0, 255];
const GREEN: Rgb = [0, 255, 0];
const YELLOW: Rgb = [255, 255, 0];
// Below swaybar, which tops every output. The host's windows are on HEADLESS-1, so the checks
// that look at a shared picture share HEADLESS-2.
const LOW: [number, number][] = [
  [0.25, 0.75],
  [0.75, 0.75],
];
// The one kind of source the wlroots portal offers.
const SCREEN = '整个屏幕';
const SCREEN_ONLY = { groups: ['屏幕'] };
const UNSUPPORTED = '此系统不支持原生屏幕捕获';

let devserver: DevServerHandle;
let pageServer: PageServerHandle;
let control: Control;
let session: WaylandSession | undefined;
let host: HostProcess | undefined;
let browser: Browser | undefined;

test.beforeAll(async () => {
  [devserver, pageServer] = await Promise.all([startDevServer(), startPageServer()]);
  control = devserverControl(devserver.messagingUrl);
});
test.afterAll(async () => {
  await Promise.all([devserver?.stop(), pageServer?.stop()]);
});
test.afterEach(async ({}, testInfo) => {
  // A failed check keeps what the host and the desktop said, beside its trace.
  if (testInfo.status !== testInfo.expectedStatus) {
    const keep = async (name: string, body: string) => {
      const path = testInfo.outputPath(`${name}.log`);
      writeFileSync(path, body);
      await testInfo.attach(name, { path, contentType: 'text/plain' });
    };
    if (host) await keep('host', host.stderr());
    for (const log of ['xdpw', 'portal', 'sway', 'pipewire', 'wireplumber']) {
      const path = join(session?.runtimeDir ?? '', 'logs', `${log}.log`);
      if (session && existsSync(path)) await keep(log, readFileSync(path, 'utf8'));
    }
  }
  host?.kill();
  await browser?.close();
  await session?.end();
  session = host = browser = undefined;
});

type Platform = 'wayland' | 'xcb';

// The host's engine gets a fake microphone: the room's notice of a missing one would stand
// among those of the share.
async function hostOnWayland(options: WaylandSessionOptions, platform: Platform): Promise<WaylandSession> {
  const desktop = (session = await startWaylandSession(options));
  host = await launchHost({
    env: { ...desktop.env, QT_QPA_PLATFORM: platform, QTWEBENGINE_CHROMIUM_FLAGS: '--use-fake-device-for-media-stream' },
  });
  return desktop;
}

/** The host natively on a Wayland desktop of its own, and a Chromium page, in one room. */
async function roomOnWayland(options: WaylandSessionOptions): Promise<{ desktop: WaylandSession; hostPage: CdpPage; member: Page }> {
  await control('POST', 'reset');
  const [linToken, chenToken] = await Promise.all([sessionOf(control, LIN), sessionOf(control, CHEN)]);
  await createRoom(devserver, linToken);
  const desktop = await hostOnWayland(options, 'wayland');
  browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: chromiumArgs(MEMBER_ARGS) });
  const [hostPage, member] = await Promise.all([
    signedInHostPage(host!, devserver, linToken),
    signedInMemberPage(browser, pageServer.url, devserver, chenToken),
  ]);
  await hostJoins(hostPage);
  await browserJoins(member);
  return { desktop, hostPage, member };
}

async function paintOutput(desktop: WaylandSession, output: string, colour: Rgb): Promise<void> {
  expect(await desktop.sway('output', output, 'bg', `#${hex(colour)}`, 'solid_color')).toEqual([{ success: true }]);
}

test('natively, the second output chosen in the desktop dialog reaches the other member, and its repainting follows', async () => {
  test.setTimeout(120_000);
  const { desktop, hostPage, member } = await roomOnWayland({ outputs: 2 });
  await paintOutput(desktop, 'HEADLESS-1', RED);
  await paintOutput(desktop, 'HEADLESS-2', BLUE);
  desktop.setCastChoice('HEADLESS-2');
  await pick(hostPage, SCREEN, 'none', SCREEN_ONLY);
  await expectRemoteScreen(member, LOW, [BLUE, BLUE], "HEADLESS-2's blue");
  await paintOutput(desktop, 'HEADLESS-2', GREEN);
  await expectRemoteScreen(member, LOW, [GREEN, GREEN], "HEADLESS-2's green after repainting");
});

/** The PipeWire node of the desktop's running cast. */
async function castNode(desktop: WaylandSession): Promise<number> {
  const { stdout } = await run('pw-dump', [], { env: { ...process.env, XDG_RUNTIME_DIR: desktop.runtimeDir } });
  const objects = JSON.parse(stdout) as { id: number; type: string; info?: { props?: Record<string, unknown> } }[];
  const casts = objects.filter((object) => object.type === 'PipeWire:Interface:Node' && object.info?.props?.['media.class'] === 'Video/Source');
  expect(casts).toHaveLength(1);
  return casts[0]!.id;
}

// A desktop ends a cast by taking its stream down: the wlroots portal when its own end comes,
// GNOME's and KDE's stop controls beside closing the session. (Turning the output off is no
// ending there: the wlroots portal keeps the stream and sends nothing more.)
test("natively, the cast's stream taken down by the desktop ends the share on both sides", async ({}, testInfo) => {
  test.setTimeout(120_000);
  const { desktop, hostPage, member } = await roomOnWayland({ outputs: 2 });
  await paintOutput(desktop, 'HEADLESS-2', BLUE);
  desktop.setCastChoice('HEADLESS-2');
  await pick(hostPage, SCREEN, 'none', SCREEN_ONLY);
  await expectRemoteScreen(member, LOW, [BLUE, BLUE], 'HEADLESS-2 shared');
  const node = await castNode(desktop);
  const ended = Date.now();
  await run('pw-cli', ['destroy', String(node)], { env: { ...process.env, XDG_RUNTIME_DIR: desktop.runtimeDir } });
  // The host's listing still offers the screen, so only the host's word that the cast ended
  // can end the share.
  await waitUntil(hostPage, shareButton('共享屏幕'), 'the share ended');
  testInfo.annotations.push({ type: 'share ended after', description: `${Date.now() - ended} ms` });
  await expectShareEnded(host!, hostPage, member);
});

/** Records in the host page every notice the room shows and the answer of every share start. */
const START_AND_NOTICE_RECORDER = `(() => {
  const bridge = window.__NUVIK_HOST__;
  const invoke = bridge.invoke;
  window.__starts = [];
  bridge.invoke = (command, args) => {
    const answer = invoke(command, args);
    if (command === 'start_screen_capture') {
      answer.then(() => window.__starts.push('started'), (reason) => window.__starts.push(String(reason)));
    }
    return answer;
  };
  window.__notices = [];
  const seen = new WeakSet();
  new MutationObserver(() => {
    for (const notice of document.querySelectorAll('.droom-notice')) {
      if (!seen.has(notice)) {
        seen.add(notice);
        window.__notices.push(notice.textContent);
      }
    }
  }).observe(document.body, { childList: true, subtree: true });
  return true;
})()`;

test('natively, a cancelled desktop dialog shows nothing, and the next share starts on the output then chosen', async () => {
  test.setTimeout(120_000);
  const { desktop, hostPage, member } = await roomOnWayland({ outputs: 2 });
  await paintOutput(desktop, 'HEADLESS-2', YELLOW);
  await hostPage.evaluate(START_AND_NOTICE_RECORDER);
  desktop.setCastChoice('');
  await pick(hostPage, SCREEN, 'none', { ...SCREEN_ONLY, starts: false });
  await waitUntil(hostPage, 'window.__starts.length === 1', 'the answer to the cancelled start');
  expect(await hostPage.evaluate('window.__starts')).toEqual(['已取消屏幕共享']);

  desktop.setCastChoice('HEADLESS-2');
  await pick(hostPage, SCREEN, 'none', SCREEN_ONLY);
  await expectRemoteScreen(member, LOW, [YELLOW, YELLOW], 'HEADLESS-2 shared after the cancel');
  expect(await hostPage.evaluate('window.__starts')).toEqual(['已取消屏幕共享', 'started']);
  expect(await hostPage.evaluate('window.__notices')).toEqual([]);
});

test("through XWayland, the host lists the portal's screen alone, never XWayland's own X11 screen", async () => {
  await hostOnWayland({}, 'xcb');
  const page = await host!.page();
  expect(await page.invoke('list_capture_sources')).toEqual({ ok: true, value: [{ id: 'display:1', name: SCREEN, kind: 'monitor' }] });
  page.close();
});

test('natively, with no portal on the bus the host cannot capture, though XWayland is there', async () => {
  const desktop = await hostOnWayland({ portal: false }, 'wayland');
  expect(desktop.env.DISPLAY).not.toBe('');
  const page = await host!.page();
  expect(await page.invoke('list_capture_sources')).toEqual({ ok: false, error: UNSUPPORTED });
  page.close();
});
