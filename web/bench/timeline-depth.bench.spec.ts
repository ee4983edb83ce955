import { test, type Page } from '@playwright/test';
import { benchServers, BIG_CHAT, CHEN, frames, median, openConversation, ratio, signedInPage, timelineShows, toBottom } from './timeline-bench';

// What one older page of history costs with 10,000 and 100,000 messages already in the open
// conversation, against the same page with only the first page in it, all in one run. The
// messages come live into the open conversation (a flood), above a stored history that still
// has older pages. Each figure is the median of several pages, as one page is a handful of
// milliseconds and a single one moves with whatever else the machine does. Prints the figures
// and their ratios; asserts nothing.

/** Rows held in the conversation before each older page is timed. */
const DEPTHS = (process.env.NUVIK_BENCH_DEPTHS ?? '10000,100000').split(',').map(Number);
const STORED = 600;
const SCROLL_UP_WAIT_MS = 600_000;
/** Older pages timed at each depth, the first page's included. */
const PAGES_PER_DEPTH = 5;

const servers = benchServers();

/** Scrolls up until the link to the older page is drawn. */
async function upToOlderLink(page: Page): Promise<void> {
  await page.evaluate(
    (waitMs) =>
      new Promise<void>((done, fail) => {
        const started = performance.now();
        const scroller = document.querySelector<HTMLElement>('.msg-scroll')!;
        const step = () => {
          if (scroller.querySelector('.msg-load-older')) return done();
          if (performance.now() - started > waitMs) return fail(new Error('the older link never came'));
          scroller.scrollTop = 0;
          scroller.dispatchEvent(new Event('scroll'));
          requestAnimationFrame(() => requestAnimationFrame(step));
        };
        step();
      }),
    SCROLL_UP_WAIT_MS,
  );
}

interface OlderPage {
  /** From the click to the first frame that draws the page's rows. */
  ms: number;
  rowsInPage: number;
}

/** Clicks "查看更早消息" and times it until the page's rows are painted. */
async function olderPage(page: Page): Promise<OlderPage> {
  await frames(page, 2);
  return page.evaluate(
    () =>
      new Promise<OlderPage>((done) => {
        const scroller = document.querySelector<HTMLElement>('.msg-scroll')!;
        const firstId = () => scroller.querySelector<HTMLElement>('[data-mid]')?.dataset.mid;
        const before = firstId();
        const start = performance.now();
        scroller.querySelector<HTMLElement>('.msg-load-older')!.click();
        const frame = (now: number) => {
          if (firstId() !== before) done({ ms: now - start, rowsInPage: scroller.querySelectorAll('[data-mid]').length });
          else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      }),
  );
}

/** Times `PAGES_PER_DEPTH` older pages one after another: the median time and the rows drawn after the last. */
async function olderPages(page: Page): Promise<OlderPage & { each: number[] }> {
  const each: number[] = [];
  let rowsInPage = 0;
  for (let i = 0; i < PAGES_PER_DEPTH; i += 1) {
    await upToOlderLink(page);
    const older = await olderPage(page);
    each.push(older.ms);
    rowsInPage = older.rowsInPage;
  }
  return { ms: median(each), rowsInPage, each };
}

test('one older page at any depth of the open conversation', async ({ page }) => {
  test.setTimeout(1_800_000);
  const control = await signedInPage(page, servers.devserver, servers.pageServer);
  await control('POST', 'history', { conversationId: BIG_CHAT, senderId: CHEN, count: STORED, label: '存档' });
  await openConversation(page, BIG_CHAT);
  const first = await olderPages(page);

  const lines = [
    `one older page of history (stored history of ${STORED}, page of 30), median of ${PAGES_PER_DEPTH} pages, each against the first pages of the same run:`,
    `| rows held | page ms | × first page | rows in the page | each page (ms) |`,
    `|-----------|---------|--------------|------------------|----------------|`,
    `| ${'first page'.padStart(9)} | ${first.ms.toFixed(1).padStart(7)} | ${'1.00×'.padStart(12)} | ${String(first.rowsInPage).padStart(16)} | ${first.each.map((ms) => ms.toFixed(1)).join(' / ')} |`,
  ];
  let held = 30 + 30 * PAGES_PER_DEPTH;
  for (const depth of DEPTHS) {
    const label = `深${depth}`;
    const count = depth - held;
    // At the bottom, so the flood is followed as it comes.
    await toBottom(page);
    await control('POST', 'flood', { conversationId: BIG_CHAT, senderId: CHEN, count, label });
    await timelineShows(page, `${label} ${count}/${count}`);
    held = depth;
    const deep = await olderPages(page);
    held += 30 * PAGES_PER_DEPTH;
    lines.push(
      `| ${depth.toLocaleString('en').padStart(9)} | ${deep.ms.toFixed(1).padStart(7)} | ${ratio(deep.ms, first.ms).padStart(12)} | ${String(deep.rowsInPage).padStart(16)} | ${deep.each.map((ms) => ms.toFixed(1)).join(' / ')} |`,
    );
  }
  lines.push('goal: every page ≤ 1.5× the first page');
  console.log(lines.join('\n'));
});
