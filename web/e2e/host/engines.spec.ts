import { writeFileSync } from 'node:fs';
import { chromium, expect, test, type Browser, type BrowserContext, type Page } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../harness/chromium';
import { devserverControl, type Control } from '../harness/control';
import { devSettingsOf } from '../harness/fixtures';
import { trackRequests } from '../harness/settled';
import { startDevServer, startPageServer, type DevServerHandle, type PageServerHandle } from '../harness/servers';
import {
  badgeFaults,
  badgePartsOf,
  baselinesOf,
  boxesOf,
  FILE_NAME_PARTS,
  fileNameFaults,
  friendsTableFaults,
  friendsTableOf,
  inPage,
  PILL_PARTS,
  pillFaults,
  qrCardFaults,
  qrCardFitOf,
  sideEntriesFaults,
  sideEntriesOf,
  type Box,
} from '../harness/layoutGeometry';
import { DEMO } from '../page/account-steps';
import {
  boxDifferences,
  boxesExpression,
  browserEngine,
  hostEngine,
  SETTLED,
  type Boxes,
  type Engine,
  type KeyBox,
} from './engines';
import { launchHost, type HostProcess } from './hostProcess';
import { diffScreenshots, type Mask, TILE, TILE_SHARE } from './pixelDiff';

// The main screens in the real host (its engine is Chromium 102) beside the same screens in
// headless Chromium, the same data at the same window size: CSS one engine lacks moves a box
// or draws a line short, which the key boxes and the screenshots both show.

const LOCALE = 'zh-CN';
const TIME_ZONE = 'Asia/Shanghai';
const CHAT = 'c_lin_chen';

let devserver: DevServerHandle;
let pageServer: PageServerHandle;
let control: Control;
let browser: Browser;
let context: BrowserContext | undefined;
let host: HostProcess | undefined;

test.beforeAll(async () => {
  [devserver, pageServer] = await Promise.all([startDevServer(), startPageServer()]);
  control = devserverControl(devserver.messagingUrl);
  // Scroll bars stay, as the host draws them.
  browser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    args: chromiumArgs(),
    headless: true,
    ignoreDefaultArgs: ['--hide-scrollbars'],
  });
});
test.afterAll(async () => {
  await browser?.close();
  await Promise.all([devserver?.stop(), pageServer?.stop()]);
});
test.afterEach(async () => {
  host?.kill();
  await context?.close();
});

async function openHost(): Promise<Engine> {
  host = await launchHost({ env: { TZ: TIME_ZONE } });
  const page = await host.page();
  await page.send('Emulation.setTimezoneOverride', { timezoneId: TIME_ZONE });
  await page.send('Emulation.setLocaleOverride', { locale: LOCALE });
  await page.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-reduced-motion', value: 'reduce' }] });
  await page.reloadWith(`window.__NUVIK_DEV_SETTINGS__ = ${JSON.stringify(devSettingsOf(devserver))};`);
  return hostEngine(page);
}

async function openBrowser(): Promise<{ engine: Engine; page: Page }> {
  context = await browser.newContext({ locale: LOCALE, timezoneId: TIME_ZONE, reducedMotion: 'reduce', deviceScaleFactor: 1 });
  await context.addInitScript((settings) => {
    (globalThis as Record<string, unknown>).__NUVIK_DEV_SETTINGS__ = settings;
  }, devSettingsOf(devserver));
  trackRequests(context);
  const page = await context.newPage();
  await page.goto(pageServer.url);
  return { engine: browserEngine(page), page };
}

async function waitUntil(engine: Engine, expression: string, what: string): Promise<void> {
  await expect
    .poll(() => engine.evaluate<boolean>(`Boolean(${expression})`).catch(() => false), {
      message: `${what} in ${engine.name}`,
      timeout: 20_000,
    })
    .toBe(true);
}

const q = (selector: string) => `document.querySelector(${JSON.stringify(selector)})`;
const click = (selector: string) => `(${q(selector)}.click(), true)`;
const clickText = (selector: string, text: string) =>
  `([...document.querySelectorAll(${JSON.stringify(selector)})].find((node) => node.textContent.trim() === ${JSON.stringify(text)}).click(), true)`;

async function typeInto(engine: Engine, placeholder: string, text: string): Promise<void> {
  await engine.evaluate(`(() => { const field = ${q(`input[placeholder="${placeholder}"]`)}; field.focus(); field.select(); return true; })()`);
  await engine.insertText(text);
}

/** A request to the messaging server as a user; its JSON answer. */
async function asUser<T>(userId: string, method: string, path: string, body?: unknown): Promise<T> {
  const { token } = (await control('POST', 'sessions', { userId })) as { token: string };
  const response = await fetch(devserver.messagingUrl + path, {
    method,
    headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(response.ok, `${method} ${path}: ${response.status}`).toBe(true);
  return (await response.json()) as T;
}

const postAsChen = async (text: string) =>
  void (await asUser('u_chen', 'POST', `/api/conversations/${CHAT}/messages`, { type: 'text', text }));

/** Reads the conversation up to its end beforehand: two sessions of one user marking it read at
 * once would leave the unread mark in one list for a while. */
async function readConversation(): Promise<void> {
  const path = `/api/conversations/${CHAT}/messages`;
  const { messages } = await asUser<{ messages: { seq: number }[] }>('u_lin', 'GET', path);
  await asUser('u_lin', 'POST', `/api/conversations/${CHAT}/read`, { seq: messages.at(-1)!.seq });
}

interface Screen {
  name: string;
  /** Brings both engines to the screen (each step runs in both). */
  reach: (engine: Engine) => Promise<void>;
  /** What the server does once both are there. */
  meanwhile?: () => Promise<void>;
  /** What has to be on screen before it is taken. */
  ready: string;
  /** Puts what is shown in place once it is ready (the same scroll position in both). */
  arrange?: string;
  boxes: readonly KeyBox[];
}

const SCREENS: readonly Screen[] = [
  {
    name: 'login',
    reach: async () => undefined,
    ready: "document.querySelector('.login-title')?.textContent === '登录 Nuvik'",
    boxes: [{ name: 'login form', selector: '.login-submit', within: 'body' }],
  },
  {
    name: 'conversation',
    reach: async (engine) => {
      await typeInto(engine, '用户名或邮箱', DEMO.username);
      await typeInto(engine, '密码', DEMO.password);
      await engine.evaluate(click('.login-submit'));
      await waitUntil(engine, q(`.msg-chat-item[data-chat-id="${CHAT}"]`), 'the conversation list');
      await engine.evaluate(click(`.msg-chat-item[data-chat-id="${CHAT}"]`));
      await waitUntil(engine, `${q('.im-video-play')} && ${q('.ccb-card')}`, 'the video and the contact card');
    },
    // Read in both: the open conversation's unread mark is gone from the list.
    ready: `${q('.im-video-thumb')}?.complete && !${q(`.msg-chat-item[data-chat-id="${CHAT}"] [data-badge]`)}`,
    arrange: `(() => {
      const scroller = ${q('.msg-scroll')};
      scroller.scrollTop += ${q('.ccb-card')}.getBoundingClientRect().top - scroller.getBoundingClientRect().top - 240;
      return true;
    })()`,
    boxes: [
      { name: 'play button on its video', selector: '.im-video-play', within: '.im-video-box' },
      { name: 'duration on its video', selector: '.im-video-dur', within: '.im-video-box' },
      { name: 'contact card divider', selector: '.ccb-foot', within: '.ccb-card' },
    ],
  },
  {
    name: 'new messages pill',
    reach: async (engine) => void (await engine.evaluate(`(${q('.msg-scroll')}.scrollTop = 0, true)`)),
    meanwhile: () => postAsChen('你在看上面吗？'),
    ready: q('.msg-new-pill'),
    boxes: [{ name: '"新消息" pill on the chat window', selector: '.msg-new-pill', within: '.msg-window' }],
  },
  {
    name: 'contacts',
    reach: async (engine) => {
      await engine.evaluate(click('.nav-btn[data-module="contacts"]'));
      await waitUntil(engine, q('.ct-friend-row[data-friend-id="u_chen"]'), 'the friends table');
      await engine.evaluate(click('.ct-friend-row[data-friend-id="u_chen"]'));
    },
    ready: `${q('.ct-drawer.is-open')}?.getBoundingClientRect().width >= 300`,
    boxes: [{ name: 'profile drawer', selector: '.ct-drawer-content', within: '.app-pane' }],
  },
  {
    name: 'discussion lobby',
    reach: async (engine) => {
      await engine.evaluate(clickText('nav.nav-rail button', '更多'));
      await waitUntil(engine, q('[role="menu"] [role="menuitem"]'), 'the more menu');
      await engine.evaluate(clickText('[role="menu"] [role="menuitem"]', '讨论'));
    },
    ready: `!${q('.app-pane[data-pane="discussion"]')}?.hidden`,
    boxes: [],
  },
  {
    name: 'moments',
    reach: async (engine) => void (await engine.evaluate(click('.nav-btn[data-module="moments"]'))),
    ready: `!${q('.app-pane[data-pane="moments"]')}?.hidden`,
    boxes: [],
  },
];

/**
 * What the pixels leave out: the host's window buttons (a plain browser window has none) and
 * emoji, whose font this machine may or may not have (the engines draw colour glyphs each their
 * own way).
 */
const UNCOMPARED = `(() => {
  const boxes = [...document.querySelectorAll('.tb-window-btn, .login-window-btn')].map((button) => button.getBoundingClientRect());
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (const match of node.textContent.matchAll(/\\p{Extended_Pictographic}/gu)) {
      const range = document.createRange();
      range.setStart(node, match.index);
      range.setEnd(node, match.index + match[0].length);
      boxes.push(...range.getClientRects());
    }
  }
  return boxes.map(({ x, y, width, height }) => ({ x, y, width, height }));
})()`;

/** The host window's inner size, once it holds still (a window preset resizes it). */
async function settledSize(engine: Engine): Promise<{ width: number; height: number }> {
  const size = () => engine.evaluate<{ width: number; height: number }>('({ width: innerWidth, height: innerHeight })');
  let last = await size();
  for (;;) {
    await engine.evaluate('new Promise((done) => setTimeout(() => done(true), 300))');
    const now = await size();
    if (now.width === last.width && now.height === last.height) return now;
    last = now;
  }
}

test('the main screens look the same in the host engine as in headless Chromium', async ({}, testInfo) => {
  test.setTimeout(180_000);
  await control('POST', 'reset');
  await readConversation();
  const [hostSide, browserSide] = await Promise.all([openHost(), openBrowser()]);
  const engines = [hostSide, browserSide.engine];
  const differences: string[] = [];

  for (const screen of SCREENS) {
    await test.step(screen.name, async () => {
      await Promise.all(engines.map((engine) => screen.reach(engine)));
      await screen.meanwhile?.();
      await Promise.all(engines.map((engine) => waitUntil(engine, screen.ready, screen.name)));
      await browserSide.page.setViewportSize(await settledSize(hostSide));
      await Promise.all(engines.map((engine) => engine.settled()));
      if (screen.arrange) await Promise.all(engines.map((engine) => engine.evaluate(screen.arrange!)));
      const [hostShot, browserShot] = await Promise.all(
        engines.map(async (engine) => {
          await engine.settled();
          await engine.evaluate(SETTLED);
          return engine.screenshot();
        }),
      );
      const [hostBoxes, browserBoxes] = await Promise.all(
        engines.map((engine) => engine.evaluate<Boxes>(boxesExpression(screen.boxes))),
      );
      differences.push(...boxDifferences(screen.name, hostBoxes!, browserBoxes!));

      const masks = (await Promise.all(engines.map((engine) => engine.evaluate<Mask[]>(UNCOMPARED)))).flat();
      const pixels = await diffScreenshots(browserSide.page, hostShot!, browserShot!, masks);
      if (pixels.sizeMismatch) differences.push(`${screen.name}: the screenshots are ${pixels.sizeMismatch}`);
      const tiles = pixels.tiles.slice(0, 5).map((tile) => `(${tile.x}, ${tile.y}) ${tile.share}`);
      if (tiles.length > 0) {
        differences.push(`${screen.name}: ${pixels.tiles.length} ${TILE}px tiles differ in over ${TILE_SHARE} of their pixels, at ${tiles.join(', ')}`);
      }
      for (const [engine, shot] of [['host', hostShot], ['chromium', browserShot]] as const) {
        const file = testInfo.outputPath(`${screen.name} (${engine}).png`);
        writeFileSync(file, shot!);
        await testInfo.attach(`${screen.name} (${engine})`, { path: file, contentType: 'image/png' });
      }
    });
  }
  expect(differences).toEqual([]);
});

/** How far the timeline stands from its end, in pixels. */
const FROM_BOTTOM = `(() => { const scroller = ${q('.msg-scroll')}; return scroller.scrollHeight - scroller.clientHeight - scroller.scrollTop; })()`;
const ROWS = "document.querySelectorAll('.msg-scroll [data-mid]').length";
const GROUP_CHAT = 'c_team';

test('a conversation that held more than a page when opened stands at its newest message in both engines', async () => {
  test.setTimeout(120_000);
  await control('POST', 'reset');
  const [hostSide, browserSide] = await Promise.all([openHost(), openBrowser()]);
  const engines = [hostSide, browserSide.engine];
  await Promise.all(
    engines.map(async (engine) => {
      await waitUntil(engine, SCREENS[0]!.ready, 'the login page');
      await engine.settled();
      await typeInto(engine, '用户名或邮箱', DEMO.username);
      await typeInto(engine, '密码', DEMO.password);
      await engine.evaluate(click('.login-submit'));
      await waitUntil(engine, q(`.msg-chat-item[data-chat-id="${GROUP_CHAT}"]`), 'the conversation list');
      await engine.settled();
    }),
  );
  // The newest page is held back while live messages fill the list past a page, as after a
  // reconnect on a slow server.
  for (const _ of engines) {
    await control('POST', 'faults', { server: 'messaging', method: 'GET', path: '/api/conversations/:id/messages', kind: 'hold' });
  }
  await Promise.all(engines.map((engine) => engine.evaluate(click(`.msg-chat-item[data-chat-id="${GROUP_CHAT}"]`))));
  await expect.poll(async () => ((await control('GET', 'held')) as { held: number }).held).toBe(2);
  await control('POST', 'flood', { conversationId: GROUP_CHAT, senderId: 'u_chen', count: 90 });
  await Promise.all(engines.map((engine) => waitUntil(engine, `${ROWS} === 90`, 'the live messages in the timeline')));

  await control('POST', 'held/answer');
  const fromBottom: Record<string, number> = {};
  for (const engine of engines) {
    await waitUntil(engine, `${ROWS} === 30`, 'the newest page in place of the longer list');
    await engine.settled();
    // Within a pixel is at the end (a fractional scroll offset).
    const distance = await engine.evaluate<number>(FROM_BOTTOM);
    fromBottom[engine.name] = distance < 2 ? 0 : Math.round(distance);
  }
  expect(fromBottom).toEqual({ host: 0, chromium: 0 });
});


/** One of the first screens' layout rows: how both engines reach it and what it must show. */
interface LayoutRow {
  name: string;
  reach: (engine: Engine) => Promise<void>;
  meanwhile?: () => Promise<void>;
  ready: string;
  /** The faults found on the settled screen. */
  faults: (engine: Engine) => Promise<string[]>;
}

const QR_DIALOG = '[role="dialog"][aria-label="我的二维码"]';
const BADGES = badgePartsOf('u_lin', 'u_zhou');

const LAYOUT_ROWS: readonly LayoutRow[] = [
  {
    name: 'file card',
    reach: SCREENS[1]!.reach,
    ready: q('.msg-file .msg-file-name .msg-file-ext'),
    faults: async (engine) => fileNameFaults(await engine.evaluate(inPage(baselinesOf, FILE_NAME_PARTS))),
  },
  {
    name: '"新消息" pill',
    reach: SCREENS[2]!.reach,
    meanwhile: SCREENS[2]!.meanwhile,
    ready: q('.msg-new-pill'),
    faults: async (engine) => pillFaults(await engine.evaluate(inPage(boxesOf, PILL_PARTS))),
  },
  {
    name: 'contacts with the profile drawer open',
    reach: SCREENS[3]!.reach,
    ready: `${SCREENS[3]!.ready} && ${q('.ct-side .ct-group-row')}`,
    faults: async (engine) => [
      ...friendsTableFaults(await engine.evaluate(inPage(friendsTableOf, 'u_chen'))),
      ...sideEntriesFaults(await engine.evaluate(inPage(sideEntriesOf, undefined))),
    ],
  },
  {
    name: 'QR card',
    reach: async (engine) => {
      await engine.evaluate(click('.nav-avatar'));
      await waitUntil(engine, q('[role="menu"][aria-label="账号"]'), 'the account menu');
      await engine.evaluate(clickText('[role="menu"][aria-label="账号"] [role="menuitem"]', '我的二维码'));
    },
    ready: q(`${QR_DIALOG} .qrc-card`),
    faults: async (engine) => {
      const faults: string[] = [];
      for (const layout of ['居中', '横向', '色带']) {
        await engine.evaluate(clickText(`${QR_DIALOG} .qrc-chip`, layout));
        await engine.settled();
        faults.push(...qrCardFaults(layout, await engine.evaluate(inPage(qrCardFitOf, undefined)), DEMO.email));
      }
      await engine.evaluate(click(`${QR_DIALOG} [aria-label="关闭"]`));
      await waitUntil(engine, `!${q(QR_DIALOG)}`, 'the QR dialog closed');
      return faults;
    },
  },
  {
    name: 'group members',
    reach: async (engine) => {
      await engine.evaluate(click('.nav-btn[data-module="messenger"]'));
      await waitUntil(engine, q(`.msg-chat-item[data-chat-id="${GROUP_CHAT}"]`), 'the conversation list');
      await engine.evaluate(click(`.msg-chat-item[data-chat-id="${GROUP_CHAT}"]`));
      await waitUntil(engine, q('.msg-window [title="群聊设置"]'), 'the group chat');
      await engine.evaluate(click('.msg-window [title="群聊设置"]'));
    },
    ready: `${q(BADGES.owner)} && ${q(BADGES.admin)} && ${q(BADGES.more)}`,
    faults: async (engine) => {
      await engine.moveMouse(0, 0);
      await engine.settled();
      const badges = await engine.evaluate<(Box | null)[]>(inPage(boxesOf, [BADGES.owner, BADGES.admin]));
      const row = (await engine.evaluate<(Box | null)[]>(inPage(boxesOf, [BADGES.adminRow])))[0]!;
      await engine.moveMouse(row.x + row.width / 2, row.y + row.height / 2);
      await engine.settled();
      return badgeFaults(badges, await engine.evaluate(inPage(boxesOf, [BADGES.admin, BADGES.more])));
    },
  },
];

test('the first screens keep their layout geometry in the host engine as in headless Chromium', async () => {
  test.setTimeout(180_000);
  await control('POST', 'reset');
  await readConversation();
  const [hostSide, browserSide] = await Promise.all([openHost(), openBrowser()]);
  const engines = [hostSide, browserSide.engine];
  await Promise.all(engines.map((engine) => waitUntil(engine, SCREENS[0]!.ready, 'the login page')));
  const faults: string[] = [];

  for (const row of LAYOUT_ROWS) {
    await test.step(row.name, async () => {
      await Promise.all(engines.map((engine) => row.reach(engine)));
      await row.meanwhile?.();
      await Promise.all(engines.map((engine) => waitUntil(engine, row.ready, row.name)));
      // The window takes the main size once signed in.
      await browserSide.page.setViewportSize(await settledSize(hostSide));
      const found = await Promise.all(
        engines.map(async (engine) => {
          await engine.settled();
          await engine.evaluate(SETTLED);
          return (await row.faults(engine)).map((fault) => `${engine.name}: ${row.name}: ${fault}`);
        }),
      );
      faults.push(...found.flat());
    });
  }
  expect(faults).toEqual([]);
});
