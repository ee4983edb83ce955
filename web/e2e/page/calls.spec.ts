import type { Page } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../harness/chromium';
import { expect, settled, test, type AppFixtures } from '../harness/fixtures';
import { CHEN, LIN, openSignedIn, row, sessionOf, SETTLE, type Control } from './messenger-steps';

// One-to-one calls between 林晓雨 and 陈浩然, each in a browser context of their own, with
// Chromium's fake camera and microphone and host candidates only (no STUN server is set).

test.use({
  launchOptions: {
    executablePath: CHROMIUM_PATH,
    args: chromiumArgs([
      '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream',
      '--allow-loopback-in-peer-connection',
    ]),
  },
});

const CHAT = 'c_lin_chen';
const CALL_SETUP = { timeout: 20_000 };

interface Caller {
  page: Page;
  iceLines: string[];
}

async function openChat(page: Page) {
  await row(page, CHAT).click();
  await expect(page.locator('.msg-window .msg-input-textarea')).toBeEnabled(SETTLE);
}

function watchIce(page: Page): string[] {
  const lines: string[] = [];
  page.on('console', (message) => {
    if (message.text().startsWith('[ice:call]')) lines.push(message.text());
  });
  return lines;
}

const SHORT_LIVED = ['.call-toast', '.call-incoming'] as const;
type ShortLived = (typeof SHORT_LIVED)[number];

/** Records the texts of every toast and incoming-call overlay the page shows from now on: both go
 * after a few seconds, which a busy machine can spend on the steps before a check looks. */
async function recordShortLived(page: Page): Promise<void> {
  await page.evaluate((selectors) => {
    const shown: Record<string, string[]> = Object.fromEntries(selectors.map((selector) => [selector, []]));
    const last = new WeakMap<Element, string>();
    (window as unknown as { __callShown: typeof shown }).__callShown = shown;
    new MutationObserver(() => {
      for (const selector of selectors) {
        for (const element of document.querySelectorAll(selector)) {
          const text = element.textContent ?? '';
          if (text !== '' && last.get(element) !== text) shown[selector]!.push(text);
          last.set(element, text);
        }
      }
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  }, [...SHORT_LIVED]);
}

const shownSoFar = (page: Page, selector: ShortLived) =>
  page.evaluate((key) => (window as unknown as { __callShown: Record<string, string[]> }).__callShown[key]!, selector);
const toastsShown = (page: Page) => shownSoFar(page, '.call-toast');

type Fixtures = Pick<AppFixtures, 'openApp' | 'openAppInNewContext' | 'control'> & { page: Page };

/** Both signed in, each with the one-to-one chat open. */
async function bothInChat({ page, openApp, openAppInNewContext, control }: Fixtures): Promise<{ lin: Caller; chen: Caller }> {
  const lin = { page, iceLines: watchIce(page) };
  await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
  const chenPage = await openAppInNewContext();
  const chen = { page: chenPage, iceLines: watchIce(chenPage) };
  const reload = async () => {
    await chenPage.reload();
    return chenPage;
  };
  await openSignedIn(chenPage, reload, control, await sessionOf(control, CHEN));
  await Promise.all([openChat(lin.page), openChat(chen.page)]);
  await Promise.all([recordShortLived(lin.page), recordShortLived(chen.page)]);
  return { lin, chen };
}

const header = (page: Page) => page.locator('.msg-win-head');
const overlay = (page: Page) => page.locator('.call-incoming');
const panel = (page: Page) => page.locator('.call-panel');
const toast = (page: Page) => page.locator('.call-toast');
const callRecords = (page: Page) => page.locator('.msg-window .msg-call');

test.describe('one-to-one calls', () => {
  // Two signed-in pages and a media connection between them take a while on a busy machine.
  test.describe.configure({ timeout: 90_000 });

  test('an audio call is placed, answered, connected and ended; both timelines get its record', async ({ page, openApp, openAppInNewContext, control }) => {
    const { lin, chen } = await bothInChat({ page, openApp, openAppInNewContext, control });
    // The counts are read once: both timelines must have loaded all they will show.
    await Promise.all([settled(lin.page), settled(chen.page)]);
    const linRecords = await callRecords(lin.page).count();
    const chenRecords = await callRecords(chen.page).count();

    await header(lin.page).getByTitle('语音通话').click();
    await expect(panel(lin.page)).toContainText('呼叫中…', SETTLE);
    await expect(overlay(chen.page)).toContainText('林晓雨', SETTLE);
    await expect(overlay(chen.page)).toContainText('邀请你语音通话');
    await overlay(chen.page).getByTitle('接听').click();
    await expect(overlay(chen.page)).toHaveCount(0);

    for (const side of [lin, chen]) {
      await expect(panel(side.page)).toContainText(/通话中 \d\d:\d\d/, SETTLE);
      await expect.poll(() => side.iceLines.length, CALL_SETUP).toBeGreaterThan(0);
      expect(side.iceLines[0]).toMatch(/^\[ice:call\] 选中候选对 local=\S+ remote=\S+ \[直连\]$/);
      expect(side.iceLines[0]).not.toMatch(/\d+\.\d+\.\d+\.\d+/);
      await expect
        .poll(() => side.page.evaluate(() => (document.querySelector('.call-audio') as HTMLAudioElement | null)?.srcObject instanceof MediaStream), CALL_SETUP)
        .toBe(true);
    }
    // The clock runs once the call is on.
    await expect(panel(lin.page)).not.toContainText('通话中 00:00', SETTLE);

    await panel(lin.page).getByTitle('静音').click();
    await expect(panel(lin.page).getByTitle('取消静音')).toBeVisible();
    await panel(lin.page).getByTitle('挂断').click();
    await expect(panel(lin.page)).toHaveCount(0);
    await expect.poll(() => toastsShown(lin.page)).toEqual(['通话已结束']);
    await expect.poll(() => toastsShown(chen.page), SETTLE).toEqual(['通话已结束']);
    await expect(panel(chen.page)).toHaveCount(0);
    await expect(toast(lin.page)).toHaveCount(0, SETTLE);

    for (const [side, before] of [[lin, linRecords], [chen, chenRecords]] as const) {
      await expect(callRecords(side.page)).toHaveCount(before + 1, SETTLE);
      await expect(callRecords(side.page).last()).toContainText(/通话时长 \d\d:\d\d/);
    }
  });

  test('a video call shows the remote video playing in the video window', async ({ page, openApp, openAppInNewContext, control }) => {
    const { lin, chen } = await bothInChat({ page, openApp, openAppInNewContext, control });
    await header(lin.page).getByTitle('视频通话').click();
    await expect(lin.page.locator('.call-video .call-video-waiting')).toContainText('呼叫中…', SETTLE);
    await expect(overlay(chen.page)).toContainText('邀请你视频通话', SETTLE);
    await overlay(chen.page).getByTitle('接听').click();

    for (const side of [lin, chen]) {
      const window = side.page.locator('.call-video');
      await expect(window.locator('.call-video-waiting')).toHaveCount(0, SETTLE);
      await expect(window.locator('.call-video-time')).toHaveText(/\d\d:\d\d/);
      await expect
        .poll(
          () =>
            side.page.evaluate(() => {
              const video = document.querySelector('.call-video-remote') as HTMLVideoElement | null;
              return video !== null && !video.paused && video.readyState >= 2 && video.videoWidth > 0;
            }),
          CALL_SETUP,
        )
        .toBe(true);
      // The window slides in; its box is read once it stands.
      await settled(side.page);
      const box = await window.boundingBox();
      expect(box?.width).toBe(420);
    }
    await chen.page.locator('.call-video').getByTitle('关闭摄像头').click();
    await expect(chen.page.locator('.call-video-local')).toHaveCSS('opacity', '0.25');

    await chen.page.locator('.call-video').getByTitle('挂断').click();
    await expect.poll(() => toastsShown(chen.page)).toEqual(['通话已结束']);
    await expect.poll(() => toastsShown(lin.page), SETTLE).toEqual(['通话已结束']);
    await expect(lin.page.locator('.call-video')).toHaveCount(0);
  });

  test('a declined call tells the caller and leaves the callee without a toast', async ({ page, openApp, openAppInNewContext, control }) => {
    const { lin, chen } = await bothInChat({ page, openApp, openAppInNewContext, control });
    await settled(lin.page);
    const before = await callRecords(lin.page).count();
    await header(lin.page).getByTitle('语音通话').click();
    await overlay(chen.page).getByTitle('拒绝').click({ timeout: SETTLE.timeout });
    await expect(overlay(chen.page)).toHaveCount(0);
    await expect.poll(() => toastsShown(lin.page), SETTLE).toEqual(['对方已拒绝']);
    await expect(panel(lin.page)).toHaveCount(0);
    await expect(callRecords(chen.page).last()).toContainText('已拒绝', SETTLE);
    await expect(callRecords(lin.page)).toHaveCount(before + 1, SETTLE);
    // Not even for a moment.
    expect(await toastsShown(chen.page)).toEqual([]);
  });

  test('an unanswered call ends on the server\'s ring time-out for both', async ({ page, openApp, openAppInNewContext, control }) => {
    const { lin, chen } = await bothInChat({ page, openApp, openAppInNewContext, control });
    await control('POST', 'call-ring-timeout', { ms: 1500 });
    await header(lin.page).getByTitle('语音通话').click();
    // The ring lasts 1.5 s only.
    await expect.poll(async () => (await shownSoFar(chen.page, '.call-incoming')).length, SETTLE).toBeGreaterThan(0);
    await expect.poll(() => toastsShown(lin.page), SETTLE).toEqual(['对方无应答']);
    await expect.poll(() => toastsShown(chen.page), SETTLE).toEqual(['未接听']);
    await expect(overlay(chen.page)).toHaveCount(0);
    await expect(panel(lin.page)).toHaveCount(0);
    for (const side of [lin, chen]) await expect(callRecords(side.page).last()).toContainText('未接听', SETTLE);
  });
});
