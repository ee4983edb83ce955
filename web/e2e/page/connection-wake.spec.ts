import type { Page, WebSocket } from '@playwright/test';
import { connectionsTo, killPaths } from '../harness/deadPaths';
import { expect, settled, test, withDevSettings } from '../harness/fixtures';
import { browserProcesses } from '../harness/sleep';
import { LIN, openSignedIn, row, sessionOf, SETTLE } from './messenger-steps';
import { CONVERSATION, copiesOnServer, MISSED, sleepWhilePathsDie } from './wake-steps';

// The live socket after a sleep and under a network change, in Chromium against the devserver.
// A dead path is made with nftables (harness/deadPaths.ts), a sleep by stopping the browser's
// processes, and the time the page lives through by Playwright's clock: it runs as the real one
// until a check moves it, so the page sees a sleep of minutes, and the ping of minutes, at once.

const PING_INTERVAL_MS = 30_000;
const SHOWN_AFTER_WAKE = { timeout: 10_000 };

/** The page's socket frames from its first document on: what it sent and how many pongs it got. */
function watchSockets(page: Page) {
  const sockets: WebSocket[] = [];
  const sent: string[] = [];
  let pongs = 0;
  page.on('websocket', (socket) => {
    sockets.push(socket);
    socket.on('framesent', ({ payload }) => sent.push(String(payload)));
    socket.on('framereceived', ({ payload }) => {
      if (String(payload).includes('"pong"')) pongs += 1;
    });
  });
  return { sockets, sent, pongs: () => pongs };
}

async function openConversation(page: Page, openApp: Parameters<typeof openSignedIn>[1], control: Parameters<typeof openSignedIn>[2]) {
  await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
  await row(page, CONVERSATION).click();
  const input = page.locator('.msg-window .msg-input-textarea');
  await expect(input).toBeEnabled();
  await settled(page);
  return input;
}

const rowWith = (page: Page, text: string) => page.locator('.msg-window .msg-row').filter({ hasText: text });

test.describe('the live socket after a sleep and a network change', () => {
  test.describe.configure({ timeout: 60_000 });

  test('after a sleep in which every connection lost its path, the missed messages show and a new one is sent once', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    await page.clock.install();
    const input = await openConversation(page, openApp, control);
    const { messagingUrl } = servers.devserver;

    const asleep = await sleepWhilePathsDie(browserProcesses(), messagingUrl, control);
    try {
      asleep.sleep.wake();
      await page.clock.fastForward(90_000);
      for (const text of MISSED) await expect(rowWith(page, text)).toBeVisible(SHOWN_AFTER_WAKE);

      const text = `醒来后 ${Date.now()}`;
      await input.fill(text);
      await input.press('Enter');
      await expect(rowWith(page, text).locator('.msg-pending')).toHaveCount(0, SETTLE);
      await expect(rowWith(page, text).getByRole('button', { name: '发送失败，重发' })).toHaveCount(0);
      expect(await copiesOnServer(messagingUrl, control, text)).toBe(1);
    } finally {
      asleep.sleep.wake();
      asleep.dead.heal();
    }
  });

  test('a send written into a dead path fails at its deadline, and once the socket is found dead its retry makes one copy', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    await withDevSettings(page, { sendDeadlineMs: 3_000 });
    const frames = watchSockets(page);
    await page.clock.install();
    const input = await openConversation(page, openApp, control);
    const { messagingUrl } = servers.devserver;
    // The server answers pings: from then on, a ping it leaves unanswered counts.
    await page.clock.runFor(PING_INTERVAL_MS);
    await expect.poll(frames.pongs, SETTLE).toBe(1);

    const port = Number(new URL(messagingUrl).port);
    const dead = killPaths(port, connectionsTo(port, browserProcesses()));
    try {
      const text = `断网时 ${Date.now()}`;
      await input.fill(text);
      await input.press('Enter');
      const retry = rowWith(page, text).getByRole('button', { name: '发送失败，重发' });
      await expect(retry).toBeVisible(SETTLE);

      // The next ping goes unanswered; when the one after is due, the socket is given up and opened anew.
      await page.clock.runFor(PING_INTERVAL_MS * 2);
      await expect.poll(() => frames.sockets.length, SETTLE).toBe(2);

      await retry.click();
      await expect(rowWith(page, text).locator('.msg-pending')).toHaveCount(0, SETTLE);
      await expect(retry).toHaveCount(0);
      expect(await copiesOnServer(messagingUrl, control, text)).toBe(1);
    } finally {
      dead.heal();
    }
  });

  test('a healthy idle socket sends nothing but its ping for two minutes', async ({ page, openApp, control }) => {
    const frames = watchSockets(page);
    const requests: string[] = [];
    await page.clock.install();
    await openConversation(page, openApp, control);
    page.on('request', (request) => requests.push(`${request.method()} ${request.url()}`));

    for (let ping = 1; ping <= 4; ping += 1) {
      await page.clock.runFor(PING_INTERVAL_MS);
      await expect.poll(frames.pongs, SETTLE).toBe(ping);
    }
    expect(frames.sockets).toHaveLength(1);
    expect(frames.sent).toEqual(Array(4).fill('{"type":"ping"}'));
    expect(requests).toEqual([]);
  });
});
