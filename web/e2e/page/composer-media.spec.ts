import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium, expect, test, type Browser, type Page } from '@playwright/test';
import { createServer, type ViteDevServer } from 'vite';
import { CHROMIUM_PATH, chromiumArgs } from '../harness/chromium';
import { trackRequests } from '../harness/settled';
import { REPO_ROOT } from '../harness/servers';
import type { ComposerLabResults } from './composer-lab';

// The composer's recorder and video probe in real Chromium, with its fake microphone: the
// composer is served alone from source, outside the built page.

const WEB_ROOT = path.join(REPO_ROOT, 'web');
const LAB_MODULE = '/e2e/page/composer-lab.tsx';

let server: ViteDevServer;
let browser: Browser;
let labUrl: string;
let fixtures: string;

// Serving from source and encoding the fixture take their time on a busy machine.
test.describe.configure({ mode: 'serial', timeout: 60_000 });

test.beforeAll(async () => {
  server = await createServer({
    root: WEB_ROOT,
    configFile: path.join(WEB_ROOT, 'vite.config.ts'),
    cacheDir: path.join(REPO_ROOT, 'build', 'vite-composer-lab'),
    logLevel: 'silent',
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
    optimizeDeps: { entries: [LAB_MODULE.slice(1)] },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('lab server has no port');
  labUrl = `http://127.0.0.1:${address.port}/composer-lab`;
  browser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    args: chromiumArgs(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream']),
  });
  fixtures = mkdtempSync(path.join(tmpdir(), 'composer-media-'));
});

test.afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (fixtures) rmSync(fixtures, { recursive: true, force: true });
});

async function openLab(): Promise<Page> {
  const context = await browser.newContext({ locale: 'zh-CN' });
  trackRequests(context);
  const page = await context.newPage();
  await page.route(labUrl, (route) =>
    route.fulfill({ contentType: 'text/html', body: '<!doctype html><meta charset="utf-8"><body></body>' }),
  );
  await page.goto(labUrl);
  await page.evaluate(async (module) => {
    const lab = (await import(/* @vite-ignore */ module)) as { mountComposer: () => void };
    lab.mountComposer();
  }, LAB_MODULE);
  await expect(page.getByRole('button', { name: '语音消息' })).toBeVisible();
  return page;
}

function results(page: Page): Promise<ComposerLabResults> {
  return page.evaluate(() => window.composerLab);
}

function makeVideo(name: string, seconds: number, size: string): string {
  const file = path.join(fixtures, name);
  execFileSync('ffmpeg', [
    '-hide_banner', '-loglevel', 'error', '-y',
    // Few frames at the encoder's fastest setting: a busy machine makes the clip in seconds.
    '-f', 'lavfi', '-i', `testsrc=size=${size}:rate=5`,
    '-t', String(seconds), '-c:v', 'libvpx', '-deadline', 'realtime', '-cpu-used', '8', '-b:v', '200k', file,
  ]);
  return file;
}

test('a voice message recorded from the microphone carries its real length', async () => {
  const page = await openLab();
  const pressedAt = Date.now();
  await page.getByRole('button', { name: '语音消息' }).click();
  await expect(page.getByText('正在录音，最长 5 分钟')).toBeVisible();
  await expect(page.locator('.msg-record-time')).toHaveText('00:02', { timeout: 5000 });
  // The recording is to last at least 2.7 s while "00:02" may still show.
  await page.waitForTimeout(700);
  await page.getByRole('button', { name: '发送', exact: true }).click();
  const outerSeconds = (Date.now() - pressedAt) / 1000;
  await expect(page.getByText('正在录音，最长 5 分钟')).toBeHidden();

  await expect.poll(async () => (await results(page)).voices.length).toBe(1);
  const [voice] = (await results(page)).voices;
  // At least 2.7 s ran while "00:02" showed: rounded, that is 3 s, never the 2 on display; and
  // never more than the time between the two presses, however slow the machine.
  expect(voice?.seconds).toBeGreaterThanOrEqual(3);
  expect(voice?.seconds).toBeLessThanOrEqual(Math.round(outerSeconds));
  expect(voice?.type).toContain('audio/webm');
  expect(voice?.name).toMatch(/^语音消息-\d+\.webm$/);
  expect(voice?.size).toBeGreaterThan(0);
  await page.context().close();
});

test('a cancelled recording sends nothing', async () => {
  const page = await openLab();
  await page.getByRole('button', { name: '语音消息' }).click();
  await expect(page.locator('.msg-record-bar')).toBeVisible();
  await page.getByRole('button', { name: '取消' }).click();
  await expect(page.locator('.msg-record-bar')).toBeHidden();
  // A second recording, sent: once it has arrived, the cancelled one has long finished.
  await page.getByRole('button', { name: '语音消息' }).click();
  await expect(page.locator('.msg-record-time')).toHaveText('00:01', { timeout: 5000 });
  const sentAt = Date.now();
  await page.getByRole('button', { name: '发送', exact: true }).click();
  const stampOf = (name: string) => Number(/-(\d+)\./.exec(name)?.[1]);
  await expect
    .poll(async () => (await results(page)).voices.some((voice) => stampOf(voice.name) >= sentAt))
    .toBe(true);
  expect((await results(page)).voices).toHaveLength(1);
  await page.context().close();
});

test('a picked video is measured and sent with a thumbnail of at most 640 px', async () => {
  const page = await openLab();
  const clip = makeVideo('clip.webm', 2, '1280x720');
  await page.locator('input[type="file"][accept="video/*"]').setInputFiles(clip);

  await expect.poll(async () => (await results(page)).videos.length, { timeout: 10_000 }).toBe(1);
  const { videos, errors } = await results(page);
  expect(errors).toEqual([]);
  expect(videos[0]).toMatchObject({ name: 'clip.webm', durationSec: 2, width: 1280, height: 720 });
  expect(videos[0]?.thumb).toMatchObject({ name: 'video-thumb.jpg', type: 'image/jpeg', width: 640, height: 360 });
  expect(videos[0]?.thumb?.size).toBeGreaterThan(0);
  await page.context().close();
});

test('a file that is no video is refused with the reading text', async () => {
  const page = await openLab();
  await page.locator('input[type="file"][accept="video/*"]').setInputFiles({
    name: 'broken.webm',
    mimeType: 'video/webm',
    buffer: Buffer.from('not a video at all'),
  });
  await expect.poll(async () => (await results(page)).errors).toEqual(['无法读取该视频，请检查文件格式']);
  await page.context().close();
});
