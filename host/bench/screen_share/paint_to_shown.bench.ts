import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { chromium, expect, test, type Browser, type Page } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../../../web/e2e/harness/chromium';
import { devserverControl } from '../../../web/e2e/harness/control';
import { startDevServer, startPageServer, type DevServerHandle, type PageServerHandle } from '../../../web/e2e/harness/servers';
import { type CdpPage, launchHost, type HostProcess } from '../../../web/e2e/host/hostProcess';
import { type OwnDisplay, PaintWindow, type Rgb, startOwnDisplay } from '../../../web/e2e/host/paintWindow';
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
  waitUntil,
} from '../../../web/e2e/host/shareRoom';
import { CHEN, LIN, sessionOf } from '../../../web/e2e/page/messenger-steps';

// Screen sharing as the other member feels it (a benchmark, not a test): the real host and a
// headless Chromium page in one room on a virtual display of their own; the host shares a
// 1280x720 window and then the whole 1920x1080 screen, a helper repaints it in new colours,
// and each sample is the time from the paint command until a video frame of the other
// member's screen tile shows them. The sharer's own tile of the same share, timed the same way
// in a loop of its own, is the reference beside it (capture, encoding and the page's decoding
// without the mesh); host CPU per shared second is read beside that of the same room with
// nothing shared. Run inside a desktop session (the binaries are those of build/host unless
// NUVIK_HOST_BINARY and NUVIK_PAINT_WINDOW name others):
//   scripts/desktop-session.sh npx playwright test -c host/bench/screen_share/playwright.config.ts

const SAMPLES = Number(process.env.NUVIK_BENCH_SAMPLES ?? 100);
const IDLE_SECONDS = 10;
const SAMPLE_TIMEOUT_MS = 5_000;
// Saturated colours, each far from every other in at least one channel.
const PALETTE: Rgb[] = [
  [255, 0, 0],
  [0, 255, 0],
  [0, 0, 255],
  [255, 255, 0],
  [255, 0, 255],
  [0, 255, 255],
];
// Painted before each loop of samples, whose first sample paints others.
const FIRST: [Rgb, Rgb] = [PALETTE[5]!, PALETTE[2]!];
const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

/** CPU seconds (user and system) of `pid` and all its live descendants, from /proc. */
function treeCpuSeconds(pid: number): number {
  const stats = new Map<number, { parent: number; ticks: number }>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(entry), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // gone meanwhile
    }
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) for (const [child, { parent }] of stats) if (parent === tree[i]) tree.push(child);
  return tree.reduce((sum, member) => sum + (stats.get(member)?.ticks ?? 0), 0) / CLOCK_TICKS;
}

const now = () => performance.timeOrigin + performance.now();

/**
 * Installs the watcher in a page: `__nvArm(selector, points, colours, timeoutMs)` checks the
 * video's frames and `__nvSeen` resolves with the page's
 * clock when one shows the colours, or with null after the timeout.
 */
const WATCHER = `(() => {
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  window.__nvArm = (selector, points, colours, timeoutMs) => {
    window.__nvSeen = new Promise((done) => {
      let over = false;
      let watching = false;
      let frames = false;
      const timer = setTimeout(() => { over = true; done(null); }, timeoutMs);
      // Every new frame where the engine reports them, else every few milliseconds (checking
      // that often beside frame callbacks starves the host page's own decoding).
      const check = () => {
        const video = document.querySelector(selector);
        if (over || !video) return;
        if (!watching) {
          watching = true;
          video.requestVideoFrameCallback(onFrame);
        }
        const width = video.videoWidth;
        const height = video.videoHeight;
        if (!width || !height) return;
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
        }
        context.drawImage(video, 0, 0, width, height);
        const matches = points.every(([fx, fy], index) => {
          const pixel = context.getImageData(Math.floor(fx * width), Math.floor(fy * height), 1, 1).data;
          return colours[index].every((value, channel) => Math.abs(pixel[channel] - value) <= 64);
        });
        if (matches) {
          over = true;
          clearTimeout(timer);
          done(performance.timeOrigin + performance.now());
        }
      };
      const onFrame = () => {
        frames = true;
        check();
        if (!over) document.querySelector(selector)?.requestVideoFrameCallback(onFrame);
      };
      const onTick = () => {
        check();
        if (!over && !frames) setTimeout(onTick, 4);
      };
      onTick();
    });
    return true;
  };
  return true;
})()`;

interface Watched {
  evaluate: (expression: string) => Promise<unknown>;
  selector: string;
  /** The page's clock minus this process's, from the quickest of a few round trips. */
  offset: number;
}

async function watched(evaluate: (expression: string) => Promise<unknown>, selector: string): Promise<Watched> {
  await evaluate(WATCHER);
  let best = { trip: Infinity, offset: 0 };
  for (let i = 0; i < 20; i++) {
    const sent = now();
    const theirs = (await evaluate('performance.timeOrigin + performance.now()')) as number;
    const back = now();
    if (back - sent < best.trip) best = { trip: back - sent, offset: theirs - (sent + back) / 2 };
  }
  return { evaluate, selector, offset: best.offset };
}

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.max(0, Math.ceil(p * sorted.length) - 1)] ?? NaN;
};

interface Case {
  what: string;
  /** The host process, whose tree's CPU is counted. */
  hostPid: number;
  window: PaintWindow;
  points: [number, number][];
  /** The colours painted before the share starts and before each loop of samples. */
  first: [Rgb, Rgb];
}

/**
 * Paints new colours SAMPLES times and times each until the watched video shows them; host
 * CPU seconds per second over the loop as well.
 */
async function samples(shared: Case, side: Watched): Promise<{ line: string; cpuPerSecond: number }> {
  await shared.window.paintHalves(...shared.first);
  await side.evaluate(`window.__nvArm(${JSON.stringify(side.selector)}, ${JSON.stringify(shared.points)}, ${JSON.stringify(shared.first)}, 45000)`);
  if ((await side.evaluate('window.__nvSeen')) === null) throw new Error(`${shared.what}: ${side.selector} never showed the share`);
  const shown: number[] = [];
  let missed = 0;
  const cpuBefore = treeCpuSeconds(shared.hostPid);
  const started = now();
  for (let sample = 0; sample < SAMPLES && missed < 3; sample++) {
    const colours = shared.points.map((_, half) => PALETTE[(sample + half * 3) % PALETTE.length]!);
    await side.evaluate(
      `window.__nvArm(${JSON.stringify(side.selector)}, ${JSON.stringify(shared.points)}, ${JSON.stringify(colours)}, ${SAMPLE_TIMEOUT_MS})`,
    );
    const painted = now();
    await shared.window.paintHalves(colours[0]!, colours[1]!);
    const seen = (await side.evaluate('window.__nvSeen')) as number | null;
    if (seen === null) missed++;
    else shown.push(seen - side.offset - painted);
    // A pause of random length, so that paints fall at every phase of the capture's frame clock.
    await new Promise((r) => setTimeout(r, Math.random() * 100));
  }
  const seconds = (now() - started) / 1000;
  const cpuPerSecond = (treeCpuSeconds(shared.hostPid) - cpuBefore) / seconds;
  const line =
    `p50 ${percentile(shown, 0.5).toFixed(0)} ms, p95 ${percentile(shown, 0.95).toFixed(0)} ms ` +
    `(n=${shown.length}, ${(shown.length / seconds).toFixed(1)} paints/s${missed ? `, ${missed} not shown within ${SAMPLE_TIMEOUT_MS} ms` : ''})`;
  return { line, cpuPerSecond };
}

/**
 * Times the other member's tile, with host CPU over that loop, then the sharer's own tile in a
 * loop of its own (its sampling runs in the host, so it stays out of the CPU figure).
 */
async function measure(hostPage: CdpPage, member: Page, shared: Case, idle: number): Promise<string[]> {
  const remote = await samples(
    shared,
    await watched((expression) => member.evaluate(expression), '.droom-tile.is-screen video.droom-tile-video'),
  );
  const local = await samples(
    shared,
    await watched((expression) => hostPage.evaluate(expression), '[data-tile="me-screen"] video.droom-tile-video'),
  );
  return [
    `${shared.what}: paint -> shown at the other member ${remote.line}`,
    `${shared.what}: paint -> shown in the sharer's own tile (reference) ${local.line}`,
    `${shared.what}: host CPU ${remote.cpuPerSecond.toFixed(2)} s per shared second, ${(remote.cpuPerSecond / idle).toFixed(1)}x the idle room`,
  ];
}

async function stopSharing(hostPage: CdpPage, member: Page): Promise<void> {
  await run(hostPage, `${shareButton('停止共享')}.click()`);
  await expect(member.locator('.droom-tile.is-screen')).toHaveCount(0, SETTLE);
  await waitUntil(hostPage, shareButton('共享屏幕'), 'the share button off again');
}

async function shareAndMeasure(
  devserver: DevServerHandle,
  pageUrl: string,
  host: HostProcess,
  browser: Browser,
  display: OwnDisplay,
  windows: PaintWindow[],
): Promise<string[]> {
  const control = devserverControl(devserver.messagingUrl);
  await control('POST', 'reset');
  const [linToken, chenToken] = await Promise.all([sessionOf(control, LIN), sessionOf(control, CHEN)]);
  await createRoom(devserver, linToken);
  const [hostPage, member] = await Promise.all([
    signedInHostPage(host, devserver, linToken),
    signedInMemberPage(browser, pageUrl, devserver, chenToken),
  ]);
  await hostJoins(hostPage);
  await browserJoins(member);

  const hostPid = host.child.pid!;
  const report: string[] = [];
  const cpuBefore = treeCpuSeconds(hostPid);
  await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
  const idle = (treeCpuSeconds(hostPid) - cpuBefore) / IDLE_SECONDS;
  report.push(`room with nothing shared (reference): host CPU ${idle.toFixed(2)} s per second`);

  const halves: [number, number][] = [
    [0.25, 0.5],
    [0.75, 0.5],
  ];
  const title = 'Nuvik 共享基准窗口';
  const window = await PaintWindow.open(display.display, title, { width: 1280, height: 720, x: 60, y: 120 });
  windows.push(window);
  await window.paintHalves(...FIRST);
  await pick(hostPage, `窗口 · ${title}`, { points: halves, colours: FIRST });
  report.push(...(await measure(hostPage, member, { what: 'window 1280x720', hostPid, window, points: halves, first: FIRST }, idle)));
  await stopSharing(hostPage, member);
  window.end();

  // Covers the screen; the overlay stays on top near the top edge, so the samples are low.
  const screen = await PaintWindow.open(display.display, 'Nuvik 全屏基准', { width: 1920, height: 1080, x: 0, y: 0 });
  windows.push(screen);
  const low: [number, number][] = [
    [0.25, 0.75],
    [0.75, 0.75],
  ];
  await screen.paintHalves(...FIRST);
  await pick(hostPage, await screenSourceName(hostPage), { points: low, colours: FIRST });
  report.push(...(await measure(hostPage, member, { what: 'screen 1920x1080', hostPid, window: screen, points: low, first: FIRST }, idle)));
  await stopSharing(hostPage, member);

  return report;
}

test('paint to shown at the other member, and host CPU, for a shared window and screen', async () => {
  const [devserver, pageServer] = await Promise.all([startDevServer(), startPageServer()]);
  const display = await startOwnDisplay();
  const host = await launchHost({ env: { DISPLAY: display.display } });
  const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, headless: true, args: chromiumArgs(MEMBER_ARGS) });
  const windows: PaintWindow[] = [];
  try {
    console.log((await shareAndMeasure(devserver, pageServer.url, host, browser, display, windows)).join('\n'));
  } finally {
    host.kill();
    await browser.close();
    windows.forEach((window) => window.end());
    display.stop();
    await Promise.all([devserver.stop(), pageServer.stop()]);
  }
});
