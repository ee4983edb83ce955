import path from 'node:path';
import { expect, test as base, type Page } from '@playwright/test';
import { createServer, type ViteDevServer } from 'vite';
import { installFakeHost, type FakeCommand, type FakeHost } from '../harness/fakeHost';
import { REPO_ROOT } from '../harness/servers';
import { settled, trackRequests } from '../harness/settled';
import { shareOverlayOptions } from '../../src/discussions/screenShare/shareOverlay';
import { makeShareClip, type ShareClip } from './screen-share-clip';

// Native screen sharing in real Chromium with a fake host bridge: the picker lists the host's
// sources with thumbnails, the host's H.264 access units (a real clip) arrive on the page's
// channel and the decoded track plays in a <video>. The lab page is served alone from source.

const WEB_ROOT = path.join(REPO_ROOT, 'web');
const LAB_PAGE = 'e2e/page/screen-share-lab.html';

const SOURCES = [
  { id: 'window:21', name: '窗口 · 记事本', kind: 'window' },
  { id: 'display:1', name: '整个屏幕 · 1', kind: 'monitor' },
  { id: 'window:22', name: '窗口 · 终端', kind: 'window' },
];

const test = base.extend<object, { labUrl: string; clip: ShareClip }>({
  // The lab page is not opened through the app's fixtures; its requests are counted here.
  context: async ({ context }, use) => {
    trackRequests(context);
    await use(context);
  },
  labUrl: [
    async ({}, use) => {
      const vite: ViteDevServer = await createServer({
        root: WEB_ROOT,
        mode: 'devserver',
        configFile: path.join(WEB_ROOT, 'vite.config.ts'),
        cacheDir: path.join(REPO_ROOT, 'build', 'vite-screen-share-lab'),
        logLevel: 'silent',
        server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
        optimizeDeps: { entries: [LAB_PAGE] },
      });
      await vite.listen();
      const address = vite.httpServer?.address();
      if (!address || typeof address === 'string') throw new Error('lab server has no port');
      await use(`http://127.0.0.1:${address.port}/${LAB_PAGE}`);
      await vite.close();
    },
    { scope: 'worker' },
  ],
  clip: [
    async ({}, use) => {
      await use(makeShareClip());
    },
    { scope: 'worker' },
  ],
});

test.describe.configure({ timeout: 60_000 });

const FRAME_INTERVAL_US = 33_333;

/** A fake host on a platform whose capture the page uses, streaming `clip` once a capture starts. */
async function hostStreaming(page: Page, clip: ShareClip, extra: Record<string, FakeCommand> = {}) {
  let host: FakeHost | undefined;
  const streamed: Promise<void>[] = [];
  const stream = async (channel: string) => {
    // Two delta frames ahead of the first key frame: the page must wait for the key frame.
    const deltas = clip.units.filter((unit) => !unit.key).slice(0, 2);
    const messages = [
      ...deltas.map((unit, index) => ({ k: false, t: index, d: unit.bytes.toString('base64') })),
      { k: false, t: 2, d: 'not base64!' },
      ...clip.units.map((unit, index) => ({ k: unit.key, t: 1_000_000 + index * FRAME_INTERVAL_US, d: unit.bytes.toString('base64') })),
    ];
    for (const message of messages) {
      await host!.send(channel, message);
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  };
  host = await installFakeHost(page, {}, {
    platform: 'windows',
    commands: {
      list_capture_sources: () => SOURCES,
      capture_thumbnail: (args) => {
        if (args.sourceId === 'display:1') return clip.thumbnail;
        throw '缩略图捕获超时';
      },
      start_screen_capture: (args) => {
        // The host answers first; frames follow on the channel.
        streamed.push(new Promise((resolve) => setTimeout(resolve, 50)).then(() => stream(String(args.onFrame))));
        return null;
      },
      stop_screen_capture: () => null,
      'plugin:window|get_all_windows': () => ['main'],
      ...extra,
    },
  });
  return { host, streamed };
}

const commandsNamed = (host: FakeHost, cmd: string) => host.calls.filter((call) => call.cmd === cmd);

test('lists the sources with thumbnails and plays the decoded share in a video', async ({ page, labUrl, clip }) => {
  const { host, streamed } = await hostStreaming(page, clip);
  await page.goto(labUrl);
  await expect(page.getByTestId('supported')).toHaveText('true');

  const dialog = page.getByRole('dialog', { name: '共享屏幕' });
  const screens = dialog.getByRole('region', { name: '屏幕' });
  const windows = dialog.getByRole('region', { name: '窗口' });
  await expect(screens.getByRole('button')).toHaveText(['整个屏幕 · 1']);
  await expect(windows.getByRole('button')).toHaveText(['窗口 · 记事本', '窗口 · 终端']);
  // The screen's JPEG is shown; the windows whose thumbnails failed keep their placeholders.
  await expect.poll(() => screens.locator('img').evaluate((image: HTMLImageElement) => image.complete && image.naturalWidth)).toBe(256);
  await expect.poll(() => commandsNamed(host, 'capture_thumbnail').length).toBe(3);
  await expect(windows.locator('.ssp-thumb-placeholder')).toHaveCount(2);
  await expect(windows.locator('img')).toHaveCount(0);
  // The picker pops in scaled down: its sizes are read once it stands.
  await settled(page);
  expect((await dialog.boundingBox())?.width).toBe(560);
  const cardWidths = await dialog.locator('.ssp-card').evaluateAll((cards) => cards.map((card) => card.getBoundingClientRect().width));
  for (const width of cardWidths) expect(width).toBeGreaterThanOrEqual(150);

  await screens.getByRole('button', { name: '整个屏幕 · 1' }).click();
  await expect(page.getByTestId('status')).toHaveText('sharing');
  const [start] = commandsNamed(host, 'start_screen_capture');
  expect(start?.args.sourceId).toBe('display:1');
  expect(String(start?.args.onFrame)).toMatch(/^__CHANNEL__:\d+$/);
  await Promise.all(streamed);

  const video = page.locator('video');
  await expect.poll(() => video.evaluate((element: HTMLVideoElement) => element.readyState)).toBeGreaterThanOrEqual(2);
  expect(await video.evaluate((element: HTMLVideoElement) => [element.videoWidth, element.videoHeight])).toEqual([clip.width, clip.height]);

  // Stopping twice stops the host's capture once and ends the track.
  const trackState = await page.evaluate(() => {
    const share = window.shareLab.share!;
    share.stop();
    share.stop();
    return share.track.readyState;
  });
  expect(trackState).toBe('ended');
  await expect.poll(() => commandsNamed(host, 'stop_screen_capture').length).toBe(1);
});

test('the generated track hands its frames to a reader at the clip size', async ({ page, labUrl, clip }) => {
  const { host, streamed } = await hostStreaming(page, clip);
  await page.goto(labUrl);
  // Read frames off the track as a peer connection would take them.
  await page.evaluate(() => {
    const found: Array<[number, number]> = [];
    (window as unknown as { readFrames: typeof found }).readFrames = found;
    const wait = setInterval(() => {
      const share = window.shareLab.share;
      if (!share) return;
      clearInterval(wait);
      const Processor = (window as unknown as { MediaStreamTrackProcessor: new (init: { track: MediaStreamTrack }) => { readable: ReadableStream<VideoFrame> } }).MediaStreamTrackProcessor;
      const reader = new Processor({ track: share.track }).readable.getReader();
      void (async () => {
        for (;;) {
          const { value, done } = await reader.read();
          if (done || !value) return;
          found.push([value.displayWidth, value.displayHeight]);
          value.close();
        }
      })();
    }, 5);
  });
  await page.getByRole('dialog', { name: '共享屏幕' }).getByRole('button', { name: '窗口 · 终端' }).click();
  await expect.poll(() => page.evaluate(() => (window as unknown as { readFrames: unknown[] }).readFrames.length), { timeout: 15_000 }).toBeGreaterThanOrEqual(5);
  const sizes = await page.evaluate(() => (window as unknown as { readFrames: Array<[number, number]> }).readFrames);
  expect(new Set(sizes.map(([width, height]) => `${width}x${height}`))).toEqual(new Set([`${clip.width}x${clip.height}`]));
  expect(commandsNamed(host, 'start_screen_capture')[0]?.args.sourceId).toBe('window:22');
  await Promise.all(streamed);
});

test('a refused start reports the host refusal and stops the capture', async ({ page, labUrl, clip }) => {
  const { host } = await hostStreaming(page, clip, {
    start_screen_capture: () => {
      throw '找不到该捕获来源（可能已关闭）';
    },
  });
  await page.goto(labUrl);
  await page.getByRole('dialog', { name: '共享屏幕' }).getByRole('button', { name: '窗口 · 记事本' }).click();
  await expect(page.getByTestId('status')).toHaveText('failed: 找不到该捕获来源（可能已关闭）');
  expect(commandsNamed(host, 'stop_screen_capture')).toHaveLength(1);
});

test('on a Linux host the picker lists the host\'s own sources', async ({ page, labUrl }) => {
  const host = await installFakeHost(page, {}, { commands: { list_capture_sources: () => SOURCES } });
  await page.goto(labUrl);
  await expect(page.getByTestId('supported')).toHaveText('true');
  const picker = page.getByRole('dialog', { name: '共享屏幕' });
  for (const { name } of SOURCES) await expect(picker.getByRole('button', { name })).toBeVisible();
  expect(commandsNamed(host, 'list_capture_sources').length).toBeGreaterThan(0);
});

test('opening the overlay twice at once creates one always-on-top window', async ({ page, labUrl, clip }) => {
  const { host } = await hostStreaming(page, clip);
  await page.goto(labUrl);
  await page.evaluate(() => window.shareLab.openOverlayTwice());
  const created = commandsNamed(host, 'plugin:webview|create_webview_window');
  expect(created).toHaveLength(1);
  const availableWidth = await page.evaluate(() => screen.availWidth);
  expect(created[0]?.args.options).toEqual({ ...shareOverlayOptions(availableWidth), label: 'share-overlay' });
});
