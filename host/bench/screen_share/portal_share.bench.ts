import { chromium, expect, test, type Browser } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../../../web/e2e/harness/chromium';
import { devserverControl } from '../../../web/e2e/harness/control';
import { startDevServer, startPageServer, type DevServerHandle, type PageServerHandle } from '../../../web/e2e/harness/servers';
import { launchHost, type HostProcess } from '../../../web/e2e/host/hostProcess';
import { PaintWindow, type Rgb, startOwnDisplay } from '../../../web/e2e/host/paintWindow';
import {
  browserJoins,
  createRoom,
  hostJoins,
  MEMBER_ARGS,
  pick,
  run,
  screenSourceName,
  SETTLE,
  shareButton,
  signedInHostPage,
  signedInMemberPage,
  type CardPicture,
} from '../../../web/e2e/host/shareRoom';
import { startWaylandSession, type WaylandSession } from '../../../web/e2e/host/waylandSession';
import { CHEN, LIN, sessionOf } from '../../../web/e2e/page/messenger-steps';
import { LOOPBACK_PEER_ARGS } from './loopback';
import { PALETTE, pacedCpu, type Paced, samples, type Sampled, treeCpuSeconds, watched } from './sampling';

// The host's screen share through the desktop's ScreenCast portal on a Wayland desktop beside its
// X11 share on an X server, at equal work (a benchmark, not a test). Both share a 1920x1080
// screen that one X11 helper window covers and repaints: on Xvfb, and on a headless sway output
// through XWayland, fullscreen on the second output while the host's own windows stay on the
// first. For each, in one run: the CPU seconds per shared second of the host's whole process
// tree while the window is repainted at a fixed rate (beside the same room with nothing shared)
// with the busiest threads, the time from each paint until the watching member's video shows
// it, the resolution received, and the ratios portal / X11. Needs the helpers of the host build
// (the session's and the paint window):
//   scripts/desktop-session.sh npx playwright test -c host/bench/screen_share/playwright.config.ts portal_share

const IDLE_SECONDS = 10;
// Four changes a second for half a minute: a screen being typed or scrolled in.
const PAINTS_PER_SECOND = 4;
const PACED_SECONDS = 30;
const FIRST: [Rgb, Rgb] = [PALETTE[5]!, PALETTE[2]!];
// The host's overlay stays on top near the top edge on X11, so the samples are low.
const LOW: [number, number][] = [
  [0.25, 0.75],
  [0.75, 0.75],
];
const WATCHED_TILE = '.droom-tile.is-screen video.droom-tile-video';
const SCREEN: { width: number; height: number; x: number; y: number } = { width: 1920, height: 1080, x: 0, y: 0 };

interface Leg {
  what: string;
  launch: () => Promise<HostProcess>;
  /** Opens the window that covers the screen to be shared, over the host's own. */
  cover: () => Promise<PaintWindow>;
  /** The picker's card of that screen. */
  card: (host: HostProcess) => Promise<{ name: string; picture: CardPicture; groups?: string[] }>;
}

interface Measured {
  paced: Paced;
  sampled: Sampled;
  idle: number;
}

async function measure(leg: Leg, devserver: DevServerHandle, pageServer: PageServerHandle, watcherBrowser: Browser): Promise<Measured> {
  const control = devserverControl(devserver.messagingUrl);
  await control('POST', 'reset');
  const [linToken, chenToken] = await Promise.all([sessionOf(control, LIN), sessionOf(control, CHEN)]);
  await createRoom(devserver, linToken);
  const host = await leg.launch();
  let window: PaintWindow | null = null;
  try {
    const [hostPage, watcher] = await Promise.all([
      signedInHostPage(host, devserver, linToken),
      signedInMemberPage(watcherBrowser, pageServer.url, devserver, chenToken),
    ]);
    await hostJoins(hostPage);
    await browserJoins(watcher);
    const pid = host.child.pid!;
    const before = treeCpuSeconds(pid);
    await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
    const idle = (treeCpuSeconds(pid) - before) / IDLE_SECONDS;

    window = await leg.cover();
    await window.paintHalves(...FIRST);
    const side = await watched((expression) => watcher.evaluate(expression), WATCHED_TILE);
    const { name, picture, groups } = await leg.card(host);
    await pick(hostPage, name, picture, groups ? { groups } : {});
    const sampled = await samples({ what: leg.what, pid, window, points: LOW, first: FIRST }, side);
    const paced = await pacedCpu(pid, window, PAINTS_PER_SECOND, PACED_SECONDS);
    await run(hostPage, `${shareButton('停止共享')}.click()`);
    await expect(watcher.locator('.droom-tile.is-screen')).toHaveCount(0, SETTLE);
    await watcher.context().close();
    return { paced, sampled, idle };
  } finally {
    host.kill();
    window?.end();
  }
}

interface SwayNode {
  window?: number;
  fullscreen_mode?: number;
  rect: { width: number; height: number };
  nodes: SwayNode[];
  floating_nodes: SwayNode[];
}

function findX11Window(node: SwayNode, id: number): SwayNode | null {
  if (node.window === id) return node;
  for (const child of [...node.nodes, ...node.floating_nodes]) {
    const found = findX11Window(child, id);
    if (found) return found;
  }
  return null;
}

/** The paint window fullscreen on HEADLESS-2, the output the desktop's dialog is to pick. */
async function paintWindowOnSecondOutput(desktop: WaylandSession): Promise<PaintWindow> {
  await desktop.sway('focus', 'output', 'HEADLESS-2');
  const window = await PaintWindow.open(desktop.env.DISPLAY, 'Nuvik 全屏基准', SCREEN);
  const shown = async () => {
    const node = findX11Window((await desktop.sway('-t', 'get_tree')) as SwayNode, window.id);
    return node ? `${node.fullscreen_mode} ${node.rect.width}x${node.rect.height}` : 'none';
  };
  // XWayland maps the window before sway has taken it in.
  await expect.poll(shown).not.toBe('none');
  await desktop.sway(`[id=${window.id}]`, 'fullscreen', 'enable');
  await expect.poll(shown).toBe(`1 ${SCREEN.width}x${SCREEN.height}`);
  // The host's windows, the share's overlay among them, open on the first output.
  await desktop.sway('focus', 'output', 'HEADLESS-1');
  desktop.setCastChoice('HEADLESS-2');
  return window;
}

const ratio = (portal: number, x11: number) => `${(portal / x11).toFixed(2)}x`;

test('the host sharing a screen through the desktop portal on Wayland beside sharing it on X11', async () => {
  const [devserver, pageServer] = await Promise.all([startDevServer(), startPageServer()]);
  const watcherBrowser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: chromiumArgs([...MEMBER_ARGS, ...LOOPBACK_PEER_ARGS]),
  });
  const hostFlags = { QTWEBENGINE_CHROMIUM_FLAGS: LOOPBACK_PEER_ARGS.join(' ') };
  const display = await startOwnDisplay();
  const desktop = await startWaylandSession({ outputs: 2 });
  try {
    const x11: Leg = {
      what: 'X11 (Xvfb)',
      launch: () => launchHost({ env: { DISPLAY: display.display, ...hostFlags } }),
      cover: () => PaintWindow.open(display.display, 'Nuvik 全屏基准', SCREEN),
      card: async (host) => {
        const page = await host.page();
        const name = await screenSourceName(page);
        page.close();
        return { name, picture: { points: LOW, colours: FIRST } };
      },
    };
    const portal: Leg = {
      what: 'portal (sway, PipeWire)',
      launch: () => launchHost({ env: { ...desktop.env, QT_QPA_PLATFORM: 'wayland', ...hostFlags } }),
      cover: () => paintWindowOnSecondOutput(desktop),
      card: async () => ({ name: '整个屏幕', picture: 'none', groups: ['屏幕'] }),
    };
    const ofX11 = await measure(x11, devserver, pageServer, watcherBrowser);
    const ofPortal = await measure(portal, devserver, pageServer, watcherBrowser);
    const lines = (leg: Leg, { paced, sampled, idle }: Measured) => [
      `${leg.what}: CPU ${paced.cpuPerSecond.toFixed(2)} s per shared second at ${PAINTS_PER_SECOND} paints/s, host's whole process tree ` +
        `(${idle.toFixed(2)} s/s in the room with nothing shared, ${sampled.cpuPerSecond.toFixed(2)} s/s painting as fast as shown)`,
      `${leg.what}: busiest threads at ${PAINTS_PER_SECOND} paints/s (s/s) ${paced.threads}`,
      `${leg.what}: paint -> shown at the watcher ${sampled.line}`,
    ];
    console.log(
      [
        'screen 1920x1080 covered by one X11 window repainted in new colours, shared into a room of two',
        ...lines(x11, ofX11),
        ...lines(portal, ofPortal),
        `portal against X11: CPU ${ratio(ofPortal.paced.cpuPerSecond, ofX11.paced.cpuPerSecond)}, ` +
          `paint -> shown p50 ${ratio(ofPortal.sampled.p50, ofX11.sampled.p50)}, p95 ${ratio(ofPortal.sampled.p95, ofX11.sampled.p95)}`,
      ].join('\n'),
    );
  } finally {
    await desktop.end();
    display.stop();
    await watcherBrowser.close();
    await Promise.all([devserver.stop(), pageServer.stop()]);
  }
});
