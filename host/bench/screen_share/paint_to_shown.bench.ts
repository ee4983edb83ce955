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
import { LOOPBACK_PEER_ARGS, loopbackHost } from './loopback';
import { PALETTE, samples, treeCpuSeconds, watched, type Case } from './sampling';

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

const IDLE_SECONDS = 10;
// Painted before each loop of samples, whose first sample paints others.
const FIRST: [Rgb, Rgb] = [PALETTE[5]!, PALETTE[2]!];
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
  report.push(...(await measure(hostPage, member, { what: 'window 1280x720', pid: hostPid, window, points: halves, first: FIRST }, idle)));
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
  report.push(...(await measure(hostPage, member, { what: 'screen 1920x1080', pid: hostPid, window: screen, points: low, first: FIRST }, idle)));
  await stopSharing(hostPage, member);

  return report;
}

test('paint to shown at the other member, and host CPU, for a shared window and screen', async () => {
  const [devserver, pageServer] = await Promise.all([startDevServer(), startPageServer()]);
  const display = await startOwnDisplay();
  const host = await launchHost(loopbackHost(display.display));
  const browser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: chromiumArgs([...MEMBER_ARGS, ...LOOPBACK_PEER_ARGS]),
  });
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
