import { test, type Page } from '@playwright/test';
import { benchServers, BIG_CHAT, CHEN, frames, openConversation, OTHER_CHAT, ratio, signedInPage, timelineShows, toBottom } from './timeline-bench';

// Live messages at a real user's scale, each figure beside its anchor of the same run:
// - opening a conversation that received 3,000 messages live while another was open, against
//   opening it with only its first page held;
// - 2,000 `message.new` into the open conversation: how long after the last arrived all are
//   shown, against a single message; and how many commits the page made for the frames it drew.
// Prints the figures; asserts nothing.

const LIVE_MESSAGES = 3_000;
const FLOOD_MESSAGES = 2_000;

const servers = benchServers();

/** Counts frames and commits from now until `stop` is called in the page. */
async function startCounting(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __nvFrames: number; __nvCounting: boolean; __nvProfilerCommits: unknown[] };
    w.__nvProfilerCommits.length = 0;
    w.__nvFrames = 0;
    w.__nvCounting = true;
    const tick = () => {
      if (!w.__nvCounting) return;
      w.__nvFrames += 1;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

async function stopCounting(page: Page): Promise<{ frames: number; commits: number; renderMs: number; longestCommitMs: number }> {
  return page.evaluate(() => {
    const w = window as unknown as { __nvFrames: number; __nvCounting: boolean; __nvProfilerCommits: Array<{ actualDuration: number }> };
    w.__nvCounting = false;
    const durations = w.__nvProfilerCommits.map((commit) => commit.actualDuration);
    return {
      frames: w.__nvFrames,
      commits: durations.length,
      renderMs: durations.reduce((sum, ms) => sum + ms, 0),
      longestCommitMs: Math.max(0, ...durations),
    };
  });
}

/** Floods the open conversation and answers how long after the flood's answer its last message was shown. */
async function floodShown(page: Page, control: (m: string, p: string, b?: unknown) => Promise<unknown>, count: number, label: string) {
  const last = `${label} ${count}/${count}`;
  await page.evaluate((text) => {
    const w = window as unknown as { __nvShownAt: number | null };
    w.__nvShownAt = null;
    const look = () => {
      if (document.querySelector('.msg-scroll')?.textContent?.includes(text)) w.__nvShownAt = Date.now();
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }, last);
  // The control answers once every member's socket has taken the events: the last has arrived.
  await control('POST', 'flood', { conversationId: BIG_CHAT, senderId: CHEN, count, label });
  const arrived = Date.now();
  await page.waitForFunction(() => (window as unknown as { __nvShownAt: number | null }).__nvShownAt !== null, null, {
    timeout: 300_000,
    polling: 50,
  });
  const shownAt = await page.evaluate(() => (window as unknown as { __nvShownAt: number }).__nvShownAt);
  return Math.max(0, shownAt - arrived);
}

test('live messages: opening after 3,000 and a flood of 2,000 into the open conversation', async ({ page }) => {
  test.setTimeout(900_000);
  const control = await signedInPage(page, servers.devserver, servers.pageServer);

  await openConversation(page, BIG_CHAT);
  await openConversation(page, OTHER_CHAT);
  const anchorOpen = await openConversation(page, BIG_CHAT);
  await openConversation(page, OTHER_CHAT);
  await control('POST', 'flood', { conversationId: BIG_CHAT, senderId: CHEN, count: LIVE_MESSAGES, label: '离开时' });
  await page
    .locator(`.msg-chat-item[data-chat-id="${BIG_CHAT}"]`)
    .getByText(`离开时 ${LIVE_MESSAGES}/${LIVE_MESSAGES}`)
    .waitFor({ timeout: 300_000 });
  await frames(page, 10);
  await startCounting(page);
  const liveOpen = await openConversation(page, BIG_CHAT);
  const openCounted = await stopCounting(page);
  await timelineShows(page, `离开时 ${LIVE_MESSAGES}/${LIVE_MESSAGES}`);
  await toBottom(page);

  const oneMs = await floodShown(page, control, 1, '单条');
  await toBottom(page);
  await startCounting(page);
  const floodMs = await floodShown(page, control, FLOOD_MESSAGES, '洪水');
  const counted = await stopCounting(page);
  const rowsAfterFlood = await page.locator('.msg-scroll [data-mid]').count();

  const open = (what: string, o: typeof liveOpen) =>
    `| ${what.padEnd(34)} | ${o.firstPaintMs.toFixed(1).padStart(14)} | ${ratio(o.firstPaintMs, anchorOpen.firstPaintMs).padStart(8)} | ${o.longestFrameMs
      .toFixed(1)
      .padStart(16)} | ${String(o.rowsInPage).padStart(12)} |`;
  console.log(
    [
      '| open a conversation                | first paint ms | × anchor | longest frame ms | rows in page |',
      '|------------------------------------|----------------|----------|------------------|--------------|',
      open('with its first page held (anchor)', anchorOpen),
      open(`after ${LIVE_MESSAGES.toLocaleString('en')} live messages`, liveOpen),
      'goal: ≤ 150 ms to first paint, no frame over 50 ms',
      `opening after the live messages: ${openCounted.commits} commits, ${openCounted.renderMs.toFixed(1)} ms of render (longest commit ${openCounted.longestCommitMs.toFixed(1)} ms)`,
      '',
      `${FLOOD_MESSAGES.toLocaleString('en')} message.new into the open conversation: all shown ${floodMs} ms after the last arrived` +
        ` (one message.new: ${oneMs} ms, ${ratio(Math.max(floodMs, 1), Math.max(oneMs, 1))}); goal ≤ 1,000 ms`,
      `while it came: ${counted.commits} commits in ${counted.frames} frames, ${counted.renderMs.toFixed(1)} ms of render` +
        ` (longest commit ${counted.longestCommitMs.toFixed(1)} ms); ${rowsAfterFlood} rows in the page`,
    ].join('\n'),
  );
});
