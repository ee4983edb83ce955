import { test, type Page } from '@playwright/test';
import { devserverControl } from '../e2e/harness/control';
import { benchServers, openProfiledPage, toBottom } from './timeline-bench';

// How much of the messenger React redraws, and how fast, with 500 conversations and a
// 2,000-message conversation: the profiling build (bench/vite.profile.config.ts) in headless
// Chromium against the servers.devserver. Prints a table and the costliest components of each event,
// and how long a flood of messages into the open conversation takes to show; asserts nothing.

const LIN = 'u_lin';
const CHEN = 'u_chen';
const BIG_CHAT = 'c_lin_chen';
const CONVERSATIONS = 500;
const MESSAGES = 2_000;
const NEW_MESSAGES = 10;
const KEYSTROKES = 20;
const PRESENCE_EVENTS = 100;
const FLOOD_MESSAGES = 2_000;
const FLOOD_WIDTH = 16;
const FLOOD_LAST_TEXT = '洪水的最后一条';
/** How long the page may take to show a flood before the figure is given up. */
const FLOOD_SHOWN_WAIT_MS = 240_000;

interface Sample {
  listRows: number;
  timelineRows: number;
  commits: number;
  renderMs: number;
  /** Components that drew, by name: how often and their own render time (ms). */
  work: Record<string, { renders: number; selfMs: number }>;
}

type Rest = (token: string, method: string, route: string, body?: unknown) => Promise<unknown>;

function restOf(baseUrl: string): Rest {
  return async (token, method, route, body) => {
    const response = await fetch(baseUrl + route, {
      method,
      headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`${method} ${route}: ${response.status}`);
    return response.json();
  };
}

async function inBatches(count: number, width: number, task: (index: number) => Promise<unknown>) {
  for (let start = 0; start < count; start += width) {
    await Promise.all(Array.from({ length: Math.min(width, count - start) }, (_, k) => task(start + k)));
  }
}

/** Waits two frames (the commit is painted), then a little for effects that commit again. */
async function settle(page: Page, quietMs = 100) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.waitForTimeout(quietMs);
}

async function measure(page: Page, action: () => Promise<void>): Promise<Sample> {
  await page.evaluate(() => (window as unknown as { __nvBenchReset(): void }).__nvBenchReset());
  await action();
  await settle(page);
  return page.evaluate(() => {
    const w = window as unknown as {
      __nvRenderCounts: { list: number; timeline: number };
      __nvProfilerCommits: Array<{ actualDuration: number }>;
      __nvComponentWork: Map<string, { renders: number; selfMs: number }>;
    };
    return {
      work: Object.fromEntries(w.__nvComponentWork),
      listRows: w.__nvRenderCounts.list,
      timelineRows: w.__nvRenderCounts.timeline,
      commits: w.__nvProfilerCommits.length,
      renderMs: w.__nvProfilerCommits.reduce((sum, commit) => sum + commit.actualDuration, 0),
    };
  });
}

const per = (sample: Sample, n: number): Sample => ({
  work: Object.fromEntries(
    Object.entries(sample.work).map(([name, { renders, selfMs }]) => [name, { renders: renders / n, selfMs: selfMs / n }]),
  ),
  listRows: sample.listRows / n,
  timelineRows: sample.timelineRows / n,
  commits: sample.commits / n,
  renderMs: sample.renderMs / n,
});

function mergedWork(a: Sample['work'], b: Sample['work']): Sample['work'] {
  const merged = { ...a };
  for (const [name, { renders, selfMs }] of Object.entries(b)) {
    const held = merged[name] ?? { renders: 0, selfMs: 0 };
    merged[name] = { renders: held.renders + renders, selfMs: held.selfMs + selfMs };
  }
  return merged;
}

/** The components that cost the most of one row of the table, costliest first. */
function costliest(what: string, sample: Sample, count = 12): string {
  const top = Object.entries(sample.work)
    .sort(([, a], [, b]) => b.selfMs - a.selfMs)
    .slice(0, count)
    .map(([name, { renders, selfMs }]) => `${name} ×${renders.toFixed(1)} ${selfMs.toFixed(2)} ms`);
  return `${what}: ${top.join(', ') || 'nothing drawn'}`;
}

const sumOf = (samples: Sample[]): Sample =>
  samples.reduce(
    (sum, s) => ({
      work: mergedWork(sum.work, s.work),
      listRows: sum.listRows + s.listRows,
      timelineRows: sum.timelineRows + s.timelineRows,
      commits: sum.commits + s.commits,
      renderMs: sum.renderMs + s.renderMs,
    }),
    { work: {}, listRows: 0, timelineRows: 0, commits: 0, renderMs: 0 },
  );

const timelineRowCount = (page: Page) => page.locator('.msg-scroll [data-mid]').count();

/** Scrolls the timeline to its top, asks for the older page there, and answers how far the first
 * row then shown moved once that page was put above it (0 is a perfect anchor), or null when
 * there is no older page. */
async function prependDrift(page: Page): Promise<number | null> {
  const anchor = await page.evaluate(() => {
    const scroller = document.querySelector<HTMLElement>('.msg-scroll')!;
    scroller.scrollTop = 0;
    const more = scroller.querySelector<HTMLElement>('.msg-load-older');
    if (!more) return null;
    const first = scroller.querySelector<HTMLElement>('[data-mid]')!;
    const top = first.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
    more.click();
    return { id: first.dataset.mid!, top };
  });
  if (anchor === null) return null;
  try {
    // The page's rows are drawn in front of the first; as many may be let go at the bottom.
    await page.waitForFunction((id) => document.querySelector<HTMLElement>('.msg-scroll [data-mid]')?.dataset.mid !== id, anchor.id, {
      timeout: 5_000,
    });
  } catch {
    return null;
  }
  await settle(page);
  return page.evaluate(({ id, top }) => {
    const scroller = document.querySelector<HTMLElement>('.msg-scroll')!;
    const row = scroller.querySelector<HTMLElement>(`[data-mid="${id}"]`)!;
    return row.getBoundingClientRect().top - scroller.getBoundingClientRect().top - top;
  }, anchor);
}

const servers = benchServers();

test('messenger rendering with 500 conversations and 2,000 messages', async ({ page }) => {
  const control = devserverControl(servers.devserver.messagingUrl);
  const rest = restOf(servers.devserver.messagingUrl);
  const tokenOf = async (userId: string) => ((await control('POST', 'sessions', { userId })) as { token: string }).token;
  const lin = await tokenOf(LIN);
  const chen = await tokenOf(CHEN);

  const { conversations } = (await rest(lin, 'GET', '/api/conversations')) as { conversations: unknown[] };
  await inBatches(CONVERSATIONS - conversations.length, 16, (i) =>
    rest(lin, 'POST', '/api/conversations/group', { memberIds: [CHEN], name: `压测群 ${i + 1}` }),
  );
  for (let i = 0; i < MESSAGES; i += 1) {
    await rest(chen, 'POST', `/api/conversations/${BIG_CHAT}/messages`, { type: 'text', text: `第 ${i + 1} 条消息` });
  }

  await openProfiledPage(page, servers.devserver, servers.pageServer, lin);
  const bigRow = page.locator(`.msg-chat-item[data-chat-id="${BIG_CHAT}"]`);
  await bigRow.waitFor({ timeout: 30_000 });
  await settle(page, 1_000);
  const listRowsShown = await page.locator('.msg-chat-item').count();

  const firstPaintMs = await page.evaluate(
    (id) =>
      new Promise<number>((done) => {
        const start = performance.now();
        document.querySelector<HTMLElement>(`.msg-chat-item[data-chat-id="${id}"]`)!.click();
        const frame = () => {
          if (document.querySelector('.msg-scroll [data-mid]')) requestAnimationFrame(() => done(performance.now() - start));
          else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      }),
    BIG_CHAT,
  );
  await settle(page, 1_000);
  const drift = await prependDrift(page);

  // Every older page into the timeline, so the figures below are with all 2,000 loaded (and as
  // many of them drawn as are near the screen).
  const loadStarted = Date.now();
  while (Date.now() - loadStarted < 120_000) {
    if ((await prependDrift(page)) === null) break;
  }
  const timelineRowsShown = await timelineRowCount(page);
  // The timeline draws the rows near the screen: down until its newest row is drawn.
  await toBottom(page);
  await settle(page, 500);

  const newMessages: Sample[] = [];
  for (let k = 1; k <= NEW_MESSAGES; k += 1) {
    const text = `压测新消息 ${k}`;
    newMessages.push(
      await measure(page, async () => {
        await rest(chen, 'POST', `/api/conversations/${BIG_CHAT}/messages`, { type: 'text', text });
        await page.locator('.msg-scroll').getByText(text, { exact: true }).waitFor();
      }),
    );
  }

  const composer = page.locator('.msg-input-textarea');
  await composer.click();
  await settle(page, 300);
  const keystrokes: Sample[] = [];
  for (let k = 0; k < KEYSTROKES; k += 1) {
    keystrokes.push(await measure(page, () => page.keyboard.press('KeyA')));
  }

  // The store applies a burst once per drawn frame, so its commits are set beside the frames
  // the page drew while the events came.
  let burstFrames = 0;
  const presence = await measure(page, async () => {
    await page.evaluate(() => {
      const w = window as unknown as { __nvBurstFrames: number; __nvBurstOn: boolean };
      w.__nvBurstFrames = 0;
      w.__nvBurstOn = true;
      const tick = () => {
        if (!w.__nvBurstOn) return;
        w.__nvBurstFrames += 1;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    for (let k = 0; k < PRESENCE_EVENTS; k += 1) {
      await control('POST', 'push', { userId: LIN, event: { type: 'presence', userId: CHEN, online: k % 2 === 1 } });
    }
    burstFrames = await page.evaluate(() => {
      const w = window as unknown as { __nvBurstFrames: number; __nvBurstOn: boolean };
      w.__nvBurstOn = false;
      return w.__nvBurstFrames;
    });
    await page.waitForTimeout(300);
  });

  // A flood into the open conversation, sent as fast as the server takes it; the last message
  // goes alone after all the others, so it is the newest. Timed from the server's answer to that
  // last send (by then its event is on its way) to the first frame that has it on the page, both
  // on the machine's clock.
  let floodMs: number | null = null;
  const flood = await measure(page, async () => {
    await page.evaluate((last) => {
      const w = window as unknown as { __nvFloodShownAt: number | null };
      w.__nvFloodShownAt = null;
      const scroller = document.querySelector<HTMLElement>('.msg-scroll')!;
      const look = () => {
        if (scroller.textContent?.includes(last)) w.__nvFloodShownAt = Date.now();
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    }, FLOOD_LAST_TEXT);
    const send = (text: string) => rest(chen, 'POST', `/api/conversations/${BIG_CHAT}/messages`, { type: 'text', text });
    await inBatches(FLOOD_MESSAGES - 1, FLOOD_WIDTH, (i) => send(`洪水 ${i + 1}`));
    await send(FLOOD_LAST_TEXT);
    const lastArrival = Date.now();
    try {
      await page.waitForFunction(() => (window as unknown as { __nvFloodShownAt: number | null }).__nvFloodShownAt !== null, null, {
        timeout: FLOOD_SHOWN_WAIT_MS,
        polling: 100,
      });
      const shownAt = await page.evaluate(() => (window as unknown as { __nvFloodShownAt: number }).__nvFloodShownAt);
      floodMs = Math.max(0, shownAt - lastArrival);
    } catch {
      floodMs = null;
    }
  });

  // A keystroke redraws the composer and one list row (the draft): the anchor of the same run.
  const anchor = per(sumOf(keystrokes), KEYSTROKES);
  const perMessage = per(sumOf(newMessages), NEW_MESSAGES);
  const row = (what: string, s: Sample) =>
    `| ${what.padEnd(24)} | ${s.listRows.toFixed(1).padStart(9)} | ${s.timelineRows.toFixed(1).padStart(13)} | ${s.commits
      .toFixed(1)
      .padStart(7)} | ${s.renderMs.toFixed(2).padStart(9)} | ${(s.renderMs / anchor.renderMs).toFixed(2).padStart(11)} |`;
  const lines = [
    `conversations in the list: ${listRowsShown} rows drawn; messages in the timeline: ${timelineRowsShown} rows drawn`,
    '',
    '| event                    | list rows | timeline rows | commits | render ms | × keystroke |',
    '|--------------------------|-----------|---------------|---------|-----------|-------------|',
    row('per message.new', perMessage),
    row('per keystroke (anchor)', anchor),
    row(`per ${PRESENCE_EVENTS} presence events`, presence),
    row(`per ${FLOOD_MESSAGES} message.new`, flood),
    `${FLOOD_MESSAGES.toLocaleString('en')} message.new into the open conversation: ${
      floodMs === null ? `not all shown after ${FLOOD_SHOWN_WAIT_MS / 1000} s` : `${floodMs} ms`
    } from the last arrival to all shown`,
    '',
    `open a ${MESSAGES}-message conversation to first paint: ${firstPaintMs.toFixed(1)} ms`,
    `scroll drift of a prepended page: ${drift === null ? 'no older page came' : `${drift.toFixed(1)} px`}`,
    `frames drawn while the ${PRESENCE_EVENTS} presence events came: ${burstFrames}`,
    '',
    'components drawn (own render time):',
    costliest('per message.new', perMessage),
    costliest('per keystroke', anchor),
    costliest(`per ${PRESENCE_EVENTS} presence events`, presence),
    costliest(`per ${FLOOD_MESSAGES} message.new`, flood),
  ];
  console.log(lines.join('\n'));
});
