import { expect, test } from '@playwright/test';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';
import { startTrayHost, type TrayHost } from './trayHost';

// Screen capture through the real binary on the virtual desktop (scripts/desktop-session.sh:
// Xvfb 1920x1080): the sources, a thumbnail, a live capture streaming H.264 frame messages
// to a page channel, its stop, a captured window that closes mid-stream, and quitting
// while a capture streams.

interface Source {
  id: string;
  name: string;
  kind: string;
}

interface Frame {
  k: boolean;
  t: number;
  d: string;
  s?: boolean;
}

let host: HostProcess;
let tray: TrayHost | undefined;
test.afterEach(() => {
  host?.kill();
  tray?.close();
});

const OVERLAY_TITLE = '屏幕共享';

/** Opens the share-overlay window (an application window the page opens itself) and shows it. */
async function openOverlayWindow(page: CdpPage): Promise<void> {
  const created = await page.invoke('plugin:webview|create_webview_window', {
    options: { label: 'share-overlay', url: 'index.html?overlay=share', title: OVERLAY_TITLE, width: 360, height: 200 },
  });
  expect(created.ok, JSON.stringify(created)).toBe(true);
  // Its page comes up after the window is shown. Listing the sources until the window is among
  // them would not do: each listing draws a thumbnail of every window, which on a busy machine
  // takes seconds.
  (await host.page('nuvik://localhost/index.html?overlay=share')).close();
}

async function listSources(page: CdpPage): Promise<Source[]> {
  const listed = await page.invoke('list_capture_sources');
  expect(listed.ok, JSON.stringify(listed)).toBe(true);
  return listed.value as Source[];
}

/** Starts a capture whose frames the page keeps in window.frames_<name>, their arrival times in window.arrivals_<name>. */
async function startCapture(page: CdpPage, sourceId: string, name: string) {
  return page.evaluate<{ ok: boolean; value?: unknown; error?: unknown }>(`(() => {
    const bridge = window.__NUVIK_HOST__;
    const frames = (window.frames_${name} = []);
    const arrivals = (window.arrivals_${name} = []);
    const id = bridge.registerCallback((message) => {
      frames.push(message);
      arrivals.push(performance.now());
    });
    return bridge.invoke('start_screen_capture', { sourceId: ${JSON.stringify(sourceId)}, onFrame: '__CHANNEL__:' + id })
      .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
  })()`);
}

const frameCount = (page: CdpPage, name: string) => page.evaluate<number>(`window.frames_${name}.length`);

/** The time between the stream's last frames so far, in ms: a loaded machine encodes far fewer than 30 a second. */
const framePace = (page: CdpPage, name: string) =>
  page.evaluate<number>(`(() => {
    const arrivals = window.arrivals_${name}.slice(-4);
    return (arrivals[arrivals.length - 1] - arrivals[0]) / (arrivals.length - 1);
  })()`);

/**
 * Waits until the stream has ended: no frame for four of its own frame intervals (800 ms at
 * the least). The host gives the page no end of a stream, and the frame being encoded when it
 * ended may still come, so a quiet stretch at the stream's own pace is what shows it.
 */
async function expectStreamEnds(page: CdpPage, name: string, pace: number): Promise<void> {
  const quiet = Math.max(800, 4 * pace);
  await expect
    .poll(() => page.evaluate<number>(`performance.now() - window.arrivals_${name}[window.arrivals_${name}.length - 1]`), {
      message: `the stream ${name} falls quiet for ${Math.round(quiet)} ms`,
      timeout: 3 * quiet + 5_000,
    })
    .toBeGreaterThan(quiet);
}

test('lists the screen and the application windows; a thumbnail is a JPEG data URL 256 wide', async () => {
  host = await launchHost();
  const page = await host.page();
  await openOverlayWindow(page);
  const sources = await listSources(page);
  const screen = sources.find((source) => source.kind === 'monitor');
  expect(screen?.id).toMatch(/^display:\d+$/);
  expect(screen?.name).toMatch(/^整个屏幕 · /);
  const overlay = sources.find((source) => source.name === `窗口 · ${OVERLAY_TITLE}`);
  expect(overlay).toMatchObject({ kind: 'window' });
  expect(overlay?.id).toMatch(/^window:\d+$/);
  // The keys in the order the host writes them.
  expect(await page.evaluate("window.__NUVIK_HOST__.invoke('list_capture_sources').then((list) => Object.keys(list[0]))")).toEqual([
    'id',
    'name',
    'kind',
  ]);

  // The host gives up on a frame after 1.5 s ("缩略图捕获超时"), which a loaded machine can
  // reach (another host process may be encoding the same screen); then the test asks again.
  const thumbnail = await page.evaluate<{ prefix: string; width: number; height: number }>(`(async () => {
    for (let attempt = 1; ; attempt += 1) {
      try {
        const url = await window.__NUVIK_HOST__.invoke('capture_thumbnail', { sourceId: ${JSON.stringify(screen?.id)} });
        const bitmap = await createImageBitmap(await (await fetch(url)).blob());
        return { prefix: url.slice(0, 23), width: bitmap.width, height: bitmap.height };
      } catch (error) {
        if (error !== '缩略图捕获超时' || attempt === 3) throw error;
      }
    }
  })()`);
  expect(thumbnail).toEqual({ prefix: 'data:image/jpeg;base64,', width: 256, height: 144 });

  expect(await page.invoke('capture_thumbnail', { sourceId: 'window:0' })).toEqual({ ok: false, error: '找不到该来源' });
  page.close();
});

test('streams frame messages whose first is a decodable key frame until stopped', async () => {
  host = await launchHost();
  const page = await host.page();
  const screen = (await listSources(page)).find((source) => source.kind === 'monitor')!;
  expect(await startCapture(page, screen.id, 'screen')).toEqual({ ok: true, value: null });
  await expect.poll(() => frameCount(page, 'screen'), { timeout: 15_000 }).toBeGreaterThanOrEqual(10);

  const frames = await page.evaluate<Frame[]>('window.frames_screen.slice(0, 10)');
  // The members in the order the host writes them; a refresh of a still screen is marked so.
  const keys = await page.evaluate<string[]>('window.frames_screen.slice(0, 10).map((frame) => Object.keys(frame).join())');
  expect(keys).toEqual(frames.map((frame) => (frame.s === true ? 'k,t,s,d' : 'k,t,d')));
  expect(keys[0]).toBe('k,t,d');
  expect(frames[0]?.k).toBe(true);
  for (let i = 1; i < frames.length; i += 1) expect(frames[i]!.t).toBeGreaterThanOrEqual(frames[i - 1]!.t);
  for (const frame of frames) {
    const unit = Buffer.from(frame.d, 'base64');
    expect([...unit.subarray(0, 4)]).toEqual([0, 0, 0, 1]);
  }

  // The web view's own decoder takes the key frame as the page's screen sharing does.
  const decoded = await page.evaluate<{ width: number; height: number } | string>(`(async () => {
    const first = window.frames_screen[0];
    const bytes = Uint8Array.from(atob(first.d), (c) => c.charCodeAt(0));
    return await new Promise((resolve) => {
      const decoder = new VideoDecoder({
        output: (frame) => { resolve({ width: frame.displayWidth, height: frame.displayHeight }); frame.close(); },
        error: (error) => resolve(String(error)),
      });
      decoder.configure({ codec: 'avc1.42E028', optimizeForLatency: true });
      decoder.decode(new EncodedVideoChunk({ type: 'key', timestamp: first.t, data: bytes }));
      decoder.flush().catch((error) => resolve(String(error)));
    });
  })()`);
  expect(decoded).toEqual({ width: 1280, height: 720 });

  const pace = await framePace(page, 'screen');
  expect(await page.invoke('stop_screen_capture')).toEqual({ ok: true, value: null });
  await expectStreamEnds(page, 'screen', pace);
  expect(await page.invoke('stop_screen_capture')).toEqual({ ok: true, value: null });
  page.close();
});

test('a captured window that closes mid-stream ends its frames and the process lives on', async () => {
  host = await launchHost();
  const page = await host.page();
  await openOverlayWindow(page);
  const overlay = (await listSources(page)).find((source) => source.name === `窗口 · ${OVERLAY_TITLE}`);
  expect(overlay).toBeDefined();
  expect(await startCapture(page, overlay!.id, 'overlay')).toEqual({ ok: true, value: null });
  await expect.poll(() => frameCount(page, 'overlay'), { timeout: 15_000 }).toBeGreaterThanOrEqual(3);

  const pace = await framePace(page, 'overlay');
  expect(await page.invoke('plugin:window|close', { label: 'share-overlay' })).toEqual({ ok: true, value: null });
  await expect.poll(async () => (await page.invoke('plugin:window|get_all_windows')).value).toEqual(['main']);
  await expectStreamEnds(page, 'overlay', pace);

  expect(host.child.exitCode).toBeNull();
  expect((await page.invoke('greet', { name: 'still here' })).ok).toBe(true);
  expect(await startCapture(page, overlay!.id, 'gone')).toEqual({ ok: false, error: '找不到该捕获来源（可能已关闭）' });
  page.close();
});

test('quitting while a capture streams ends the process with exit code 0, twenty times over', async () => {
  test.setTimeout(400_000);
  const endings: Array<{ run: number; how: string; code: number | null }> = [];
  for (let run = 0; run < 20; run += 1) {
    // Every other run quits from the tray menu, the others close the window "main".
    const how = run % 2 === 0 ? 'closing the window' : 'the tray quit item';
    tray = how === 'the tray quit item' ? await startTrayHost() : undefined;
    host = await launchHost({ env: tray?.env });
    const page = await host.page();
    const screen = (await listSources(page)).find((source) => source.kind === 'monitor')!;
    expect(await startCapture(page, screen.id, 'screen')).toEqual({ ok: true, value: null });
    await expect.poll(() => frameCount(page, 'screen'), { timeout: 15_000 }).toBeGreaterThanOrEqual(3);
    if (tray) {
      await tray.item;
      void tray.choose('退出');
    } else {
      await page.evaluate("setTimeout(() => window.__NUVIK_HOST__.invoke('plugin:window|close'), 0); true");
    }
    endings.push({ run, how, code: await host.exited });
    page.close();
    tray?.close();
  }
  expect(endings.filter((ending) => ending.code !== 0)).toEqual([]);
});
