import { test, type Browser, type Page } from '@playwright/test';
import { devserverControl, type Control } from '../e2e/harness/control';
import { devSettingsOf } from '../e2e/harness/fixtures';
import { startDevServer, startPageServer, type DevServerHandle, type PageServerHandle } from '../e2e/harness/servers';
import { median } from './timeline-bench';

// Sign-in to the painted conversation list for a user with 10,000 conversations, beside the
// same for a user with 100 (the anchor), in alternating pairs on fresh browser contexts: the
// time from pressing the sign-in button to the first frame that shows the list, the rows and
// the elements then in the page. Profiling build in headless Chromium; asserts nothing.

const LIN = { id: 'u_lin', email: 'lin.xiaoyu@example.com', password: 'xiaoyu123' };
const CHEN = 'u_chen';
const ANCHOR_CONVERSATIONS = 100;
const LARGE_CONVERSATIONS = 10_000;
const PAIRS = 5;

interface SignIn {
  paintedMs: number;
  rows: number;
  elements: number;
}

let devserver: DevServerHandle;
let pageServer: PageServerHandle;
let control: Control;

test.beforeAll(async () => {
  devserver = await startDevServer('demo');
  pageServer = await startPageServer();
  control = devserverControl(devserver.messagingUrl);
});

test.afterAll(async () => {
  await pageServer?.stop();
  await devserver?.stop();
});

async function conversationCount(userId: string): Promise<number> {
  const { token } = (await control('POST', 'sessions', { userId })) as { token: string };
  const response = await fetch(`${devserver.messagingUrl}/api/conversations`, { headers: { authorization: `Bearer ${token}` } });
  return ((await response.json()) as { conversations: unknown[] }).conversations.length;
}

/** The devserver afresh, with the user holding exactly `total` conversations. */
async function worldWith(total: number): Promise<void> {
  await control('POST', 'reset');
  const missing = total - (await conversationCount(LIN.id));
  if (missing > 0) await control('POST', 'seed-conversations', { userId: LIN.id, memberId: CHEN, count: missing, label: '压测会话' });
  const held = await conversationCount(LIN.id);
  if (held !== total) throw new Error(`the user holds ${held} conversations, not ${total}`);
}

/** Waits two frames, then a little for effects that commit again. */
async function settle(page: Page, quietMs = 300) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.waitForTimeout(quietMs);
}

async function signIn(browser: Browser): Promise<SignIn> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: 'zh-CN', timezoneId: 'Asia/Shanghai' });
  try {
    const page = await context.newPage();
    await page.addInitScript((settings) => {
      (globalThis as Record<string, unknown>).__NUVIK_DEV_SETTINGS__ = settings;
    }, devSettingsOf(devserver));
    await page.goto(`${pageServer.url}/`);
    await page.getByPlaceholder('用户名或邮箱').fill(LIN.email);
    await page.getByPlaceholder('密码', { exact: true }).fill(LIN.password);
    await settle(page);
    // Pressed in the page, so the clock starts at the press itself; it stops in the frame
    // after the one whose layout first held a list row, once that frame is drawn.
    const paintedMs = await page.evaluate(
      () =>
        new Promise<number>((done) => {
          const start = performance.now();
          document.querySelector<HTMLElement>('.login-submit')!.click();
          const frame = () => {
            if (document.querySelector('.msg-chat-item')) requestAnimationFrame(() => done(performance.now() - start));
            else requestAnimationFrame(frame);
          };
          requestAnimationFrame(frame);
        }),
    );
    await settle(page, 1_000);
    const shown = await page.evaluate(() => ({
      rows: document.querySelectorAll('.msg-chat-item').length,
      elements: document.getElementsByTagName('*').length,
    }));
    return { paintedMs, ...shown };
  } finally {
    await context.close();
  }
}

test(`sign-in to the painted list: ${LARGE_CONVERSATIONS.toLocaleString('en')} conversations against ${ANCHOR_CONVERSATIONS}`, async ({ browser }) => {
  const anchor: SignIn[] = [];
  const large: SignIn[] = [];
  for (let pair = 0; pair < PAIRS; pair += 1) {
    // Each pair starts from the other side, so neither is always the first after a reset.
    const order = pair % 2 === 0 ? [ANCHOR_CONVERSATIONS, LARGE_CONVERSATIONS] : [LARGE_CONVERSATIONS, ANCHOR_CONVERSATIONS];
    for (const total of order) {
      await worldWith(total);
      (total === ANCHOR_CONVERSATIONS ? anchor : large).push(await signIn(browser));
    }
  }
  const ratios = large.map((run, i) => run.paintedMs / anchor[i]!.paintedMs);
  const line = (what: string, runs: SignIn[]) =>
    `| ${what.padEnd(28)} | ${median(runs.map((r) => r.paintedMs)).toFixed(0).padStart(10)} | ${runs
      .map((r) => r.paintedMs.toFixed(0))
      .join(' / ')
      .padStart(20)} | ${Math.max(...runs.map((r) => r.rows)).toString().padStart(9)} | ${Math.max(...runs.map((r) => r.elements))
      .toString()
      .padStart(8)} |`;
  console.log(
    [
      `sign-in → conversation list painted, ${PAIRS} alternating pairs`,
      '',
      '| conversations                | median ms  | each run (ms)        | list rows | elements |',
      '|------------------------------|------------|----------------------|-----------|----------|',
      line(`${ANCHOR_CONVERSATIONS} (anchor)`, anchor),
      line(LARGE_CONVERSATIONS.toLocaleString('en'), large),
      '',
      `× anchor: median ${median(ratios).toFixed(2)} of the per-pair ratios ${ratios.map((r) => r.toFixed(2)).join(' / ')}`,
    ].join('\n'),
  );
});
