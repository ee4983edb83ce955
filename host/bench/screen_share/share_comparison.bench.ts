import { chromium, expect, test, type Page } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../../../web/e2e/harness/chromium';
import { devserverControl } from '../../../web/e2e/harness/control';
import { startDevServer, startPageServer } from '../../../web/e2e/harness/servers';
import { launchHost } from '../../../web/e2e/host/hostProcess';
import { PaintWindow, type Rgb, startOwnDisplay } from '../../../web/e2e/host/paintWindow';
import {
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
import { PALETTE, samples, type Sampled, treeCpuSeconds, watched } from './sampling';
import { RTP_PROBE, rtpReport } from './rtpStats';
import { STAGE_PROBE, stageRecorder } from './stages';

// The host's screen share beside the browser's own (a benchmark, not a test). One room of
// three on a virtual display of their own: the host, Debian's Chromium showing the same page
// in a window on that display, and a headless Chromium page that watches. The host shares the
// 1920x1080 screen through its own capture, then the Chromium window shares the same screen
// with getDisplayMedia; for each, a helper window covering the screen is repainted in new
// colours and each sample is the time from the paint command until a frame of the watcher's
// screen tile shows them, with the CPU seconds per shared second of the sharer's whole
// process tree. Runs where loopback is the only interface too:
//   scripts/desktop-session.sh npx playwright test -c host/bench/screen_share/playwright.config.ts share_comparison
// or, to check that, inside a network namespace of its own:
//   unshare -n sh -c 'ip link set lo up && scripts/desktop-session.sh npx playwright test -c host/bench/screen_share/playwright.config.ts share_comparison'

const ZHOU = 'u_zhou';
const IDLE_SECONDS = 10;
const FIRST: [Rgb, Rgb] = [PALETTE[5]!, PALETTE[2]!];
// The host's overlay stays on top near the top edge, so the samples are low.
const LOW: [number, number][] = [
  [0.25, 0.75],
  [0.75, 0.75],
];
const WATCHED_TILE = '.droom-tile.is-screen video.droom-tile-video';
// The browser's picker chooses the screen by itself (its name for the only screen); the fake
// media UI would refuse display capture ("Could not start video source").
const BROWSER_SHARE_ARGS = ['--auto-select-desktop-capture-source=Entire screen'];

async function joinsRoomOfThree(page: Page): Promise<void> {
  const rail = page.locator('.nav-rail .nav-btn').filter({ has: page.locator('.nav-label', { hasText: /^更多$/ }) });
  await rail.click();
  await page.getByRole('menu', { name: '更多' }).getByRole('menuitem', { name: '讨论' }).click();
  await page.locator('.dlob-card').filter({ hasText: '共享检查' }).click();
  await expect(page.locator('.droom-root')).toBeVisible(SETTLE);
}

const idleCpu = async (pids: number[]): Promise<number[]> => {
  const before = pids.map(treeCpuSeconds);
  await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
  return pids.map((pid, index) => (treeCpuSeconds(pid) - before[index]!) / IDLE_SECONDS);
};

const ratio = (ours: number, theirs: number) => `${(ours / theirs).toFixed(2)}x`;

test('the host sharing the screen beside the browser sharing it, into the same room', async () => {
  const [devserver, pageServer] = await Promise.all([startDevServer(), startPageServer()]);
  const display = await startOwnDisplay();
  const host = await launchHost(loopbackHost(display.display));
  const sharer = await chromium.launchServer({
    executablePath: CHROMIUM_PATH,
    headless: false,
    env: { ...process.env, DISPLAY: display.display },
    args: chromiumArgs([...LOOPBACK_PEER_ARGS, ...BROWSER_SHARE_ARGS, '--window-position=0,0', '--window-size=1280,800']),
  });
  const sharerBrowser = await chromium.connect(sharer.wsEndpoint());
  const watcherBrowser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: chromiumArgs([...MEMBER_ARGS, ...LOOPBACK_PEER_ARGS]),
  });
  let screen: PaintWindow | null = null;
  try {
    const control = devserverControl(devserver.messagingUrl);
    await control('POST', 'reset');
    const [linToken, chenToken, zhouToken] = await Promise.all([LIN, CHEN, ZHOU].map((user) => sessionOf(control, user)));
    await createRoom(devserver, linToken!);
    const [hostPage, watcher, browserSharer] = await Promise.all([
      signedInHostPage(host, devserver, linToken!),
      signedInMemberPage(watcherBrowser, pageServer.url, devserver, chenToken!),
      signedInMemberPage(sharerBrowser, pageServer.url, devserver, zhouToken!),
    ]);
    await hostJoins(hostPage);
    await joinsRoomOfThree(watcher);
    await joinsRoomOfThree(browserSharer);
    await expect(watcher.locator('.droom-root').getByText('3 人', { exact: true })).toBeVisible(SETTLE);

    const hostPid = host.child.pid!;
    const browserPid = sharer.process().pid!;
    const [hostIdle, browserIdle] = await idleCpu([hostPid, browserPid]);

    screen = await PaintWindow.open(display.display, 'Nuvik 全屏基准', { width: 1920, height: 1080, x: 0, y: 0 });
    await screen.paintHalves(...FIRST);
    const side = await watched((expression) => watcher.evaluate(expression), WATCHED_TILE);

    await Promise.all([hostPage, watcher, browserSharer].map((page) => page.evaluate(RTP_PROBE)));
    await hostPage.evaluate(STAGE_PROBE);
    const stages = await stageRecorder((expression) => hostPage.evaluate(expression));
    await pick(hostPage, await screenSourceName(hostPage), { points: LOW, colours: FIRST });
    const ours = await samples({ what: 'host', pid: hostPid, window: screen, points: LOW, first: FIRST, stages }, side);
    const ourRtp = [await rtpReport((e) => hostPage.evaluate(e)), await rtpReport((e) => watcher.evaluate(e))];
    await run(hostPage, `${shareButton('停止共享')}.click()`);
    await expect(watcher.locator('.droom-tile.is-screen')).toHaveCount(0, SETTLE);
    await waitUntil(hostPage, shareButton('共享屏幕'), 'the share button off again');

    await browserSharer.locator('.droom-controls [title="共享屏幕"]').click();
    await expect(browserSharer.locator('.droom-controls [title="停止共享"]')).toBeVisible(SETTLE);
    const theirs = await samples({ what: 'browser', pid: browserPid, window: screen, points: LOW, first: FIRST }, side);
    const theirRtp = [await rtpReport((e) => browserSharer.evaluate(e)), await rtpReport((e) => watcher.evaluate(e))];
    await browserSharer.locator('.droom-controls [title="停止共享"]').click();

    const lines = (who: string, sampled: Sampled, idle: number, rtp: string[]) => [
      `${who}: paint -> shown at the other member ${sampled.line}`,
      `${who}: WebRTC at the sharer ${rtp[0]}; at the watcher ${rtp[1]}`,
      `${who}: CPU ${sampled.cpuPerSecond.toFixed(2)} s per shared second, whole process tree (${idle.toFixed(2)} s/s in the room with nothing shared)`,
      `${who}: busiest threads (s/s) ${sampled.threads}`,
    ];
    console.log(
      [
        'screen 1920x1080 into a room of three',
        ...lines('host (own capture, H.264, decoded into a track)', ours, hostIdle!, ourRtp),
        `host: ${stages.summary()}`,
        ...lines("Debian's Chromium (getDisplayMedia)", theirs, browserIdle!, theirRtp),
        `host against Chromium: CPU ${ratio(ours.cpuPerSecond, theirs.cpuPerSecond)}, ` +
          `paint -> shown p50 ${ratio(ours.p50, theirs.p50)}, p95 ${ratio(ours.p95, theirs.p95)}`,
      ].join('\n'),
    );
  } finally {
    host.kill();
    screen?.end();
    await Promise.all([sharerBrowser.close(), watcherBrowser.close()]);
    await sharer.close();
    display.stop();
    await Promise.all([devserver.stop(), pageServer.stop()]);
  }
});
