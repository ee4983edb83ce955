import type { ConsoleMessage, Page } from '@playwright/test';
import { expect, settled, test, type AppFixtures } from '../harness/fixtures';
import { floodHead, generatedText, GENERATED_TEXT_PATTERN, hostileServer, type Change, type HostileServer } from '../harness/hostile';
import { CHEN, LIN, openSignedIn, rest, row, sessionOf, SETTLE, summaryOf, type Control } from './messenger-steps';

// The page against a server that lies: live events and history records with members of the
// wrong type, floods of messages, and a text of a megabyte. Whatever comes, the app stays (its
// rail and its conversation list), keeps showing the good messages that follow, and stays usable.

const ZHOU = 'u_zhou';
const GROUP = 'c_team';
const DIRECT = 'c_lin_chen';

const windowOf = (page: Page) => page.locator('.msg-window');
const bubbleWith = (page: Page, text: string) => windowOf(page).locator('.msg-bubble', { hasText: text });

/** The devserver as the test reaches it: its controls and its messaging API. */
interface Api {
  control: Control;
  baseUrl: string;
}

/** A REST call as another user, through a session the control makes. */
async function as({ control, baseUrl }: Api, userId: string, method: string, path: string, body?: unknown) {
  await rest(baseUrl, await sessionOf(control, userId), method, path, body);
}

async function openChat(page: Page, conversationId: string) {
  await row(page, conversationId).click();
  await expect(windowOf(page).locator('.msg-input-textarea')).toBeEnabled(SETTLE);
  // Its newest page is in: one that came in the middle of a flood would rightly replace the
  // live messages before it, which the flood checks would count as missing.
  await settled(page);
}

/** 林晓雨 signed in with the socket open and the chat open. */
async function signedInWithChat(page: Page, openApp: AppFixtures['openApp'], control: Control, conversationId: string) {
  await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
  await openChat(page, conversationId);
}

/** The shell is still drawn: its navigation rail and the conversation list. */
async function expectAppStays(page: Page) {
  await settled(page);
  await expect(page.locator('nav.nav-rail')).toBeVisible();
  await expect(page.locator('.msg-chatlist')).toBeVisible();
  await expect(row(page, GROUP)).toBeVisible();
}

/** Errors the page logs, and uncaught ones, of each test's page. */
const errorsOf = new WeakMap<Page, string[]>();

function recordErrors(page: Page): void {
  const errors: string[] = [];
  errorsOf.set(page, errors);
  page.on('console', (message: ConsoleMessage) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(`${error.name}: ${error.message}`));
}

/** Every corruption has met its event or reply: the page really got the bad data. */
async function expectUsedUp(hostile: HostileServer) {
  await expect.poll(async () => (await hostile.pending()).length, SETTLE).toBe(0);
}

interface WrongTypedCase {
  name: string;
  event: string;
  changes: Change[];
  /** Makes the server send the event to 林晓雨. */
  cause: (api: Api) => Promise<void>;
}

const chenPostsInGroup = (text: string) => (api: Api) =>
  as(api, CHEN, 'POST', `/api/conversations/${GROUP}/messages`, { type: 'text', text });

const WRONG_TYPED: WrongTypedCase[] = [
  { name: 'message.new with a number as its sender', event: 'message.new', changes: [{ set: 'message.senderId', value: 5 }], cause: chenPostsInGroup('发件人是数字') },
  { name: 'message.new with an object as its text', event: 'message.new', changes: [{ set: 'message.text', value: {} }], cause: chenPostsInGroup('正文是对象') },
  { name: 'message.new with a text as its mentions', event: 'message.new', changes: [{ set: 'message.mentions', value: 'x' }], cause: chenPostsInGroup('提及是文本') },
  { name: 'message.new with an object as its reactions', event: 'message.new', changes: [{ set: 'message.reactions', value: {} }], cause: chenPostsInGroup('回应是对象') },
  {
    name: 'message.new of an image whose image is a text',
    event: 'message.new',
    changes: [
      { set: 'message.type', value: 'image' },
      { set: 'message.image', value: 'x' },
    ],
    cause: chenPostsInGroup('图片是文本'),
  },
  {
    name: 'message.new of a file whose file is a number',
    event: 'message.new',
    changes: [
      { set: 'message.type', value: 'file' },
      { set: 'message.file', value: 7 },
    ],
    cause: chenPostsInGroup('文件是数字'),
  },
  {
    name: 'moment.new without its post',
    event: 'moment.new',
    changes: [{ set: 'post', value: null }],
    cause: (api) => as(api, CHEN, 'POST', '/api/moments', { text: '今天天气不错' }),
  },
  {
    name: 'user.updated with an object as the name',
    event: 'user.updated',
    changes: [{ set: 'user.name', value: {} }],
    cause: (api) => as(api, CHEN, 'PATCH', '/api/me', { name: '陈浩然' }),
  },
  {
    name: 'conversation.upsert whose id is "__proto__"',
    event: 'conversation.upsert',
    changes: [{ set: 'conversation.id', value: '__proto__' }],
    // 周梦琪 is an admin of the group: a new announcement tells every member.
    cause: (api) => as(api, ZHOU, 'PUT', `/api/conversations/${GROUP}/announcement`, { text: '本周五发布。' }),
  },
  {
    name: 'friend.request whose request is a list',
    event: 'friend.request',
    changes: [{ set: 'request', value: [] }],
    cause: async (api) => {
      await as(api, CHEN, 'DELETE', `/api/friends/${LIN}`);
      await as(api, CHEN, 'POST', '/api/friends/requests', { toUserId: LIN, message: '重新加个好友' });
    },
  },
];

test.describe('against a hostile server', () => {
  test.describe.configure({ timeout: 60_000 });

  test.beforeEach(async ({ page, control }) => {
    recordErrors(page);
    await control('POST', 'reset');
  });

  // What broke shows beside the failure.
  test.afterEach(async ({ page }, testInfo) => {
    const errors = errorsOf.get(page) ?? [];
    if (testInfo.status !== testInfo.expectedStatus && errors.length > 0) {
      await testInfo.attach('page-errors', { body: errors.join('\n'), contentType: 'text/plain' });
    }
  });

  test.describe('a live event with a member of the wrong type', () => {
    for (const [index, { name, event, changes, cause }] of WRONG_TYPED.entries()) {
      test(`${name}: the app stays and the next good message shows`, async ({ page, openApp, control, servers }) => {
        const hostile = hostileServer(control);
        const api = { control, baseUrl: servers.devserver.messagingUrl };
        await signedInWithChat(page, openApp, control, GROUP);

        for (const change of changes) await hostile.corruptEvent({ event, userId: LIN }, change);
        await cause(api);
        await expectUsedUp(hostile);

        const good = `好消息 ${index}`;
        await as(api, ZHOU, 'POST', `/api/conversations/${GROUP}/messages`, { type: 'text', text: good });
        await expect(bubbleWith(page, good)).toBeVisible(SETTLE);
        await expectAppStays(page);
      });
    }
  });

  test.describe('a malformed record in the history', () => {
    for (const { member, value } of [
      { member: 'senderId', value: {} },
      { member: 'text', value: [] },
    ]) {
      test(`a message whose ${member} is ${JSON.stringify(value)}: the others show, also after a reload`, async ({ page, openApp, control, servers }) => {
        const hostile = hostileServer(control);
        const token = await sessionOf(control, LIN);
        const reply = await fetch(`${servers.devserver.messagingUrl}/api/conversations/${GROUP}/messages`, { headers: { authorization: `Bearer ${token}` } });
        const { messages } = (await reply.json()) as { messages: Array<{ type: string; text: string }> };
        const texts = messages.map((message, at) => ({ ...message, at })).filter((message) => message.type === 'text');
        const [broken, ...others] = texts;
        expect(broken).toBeDefined();
        expect(others.length).toBeGreaterThan(1);
        // A record stored broken is served broken every time.
        await hostile.corruptReply({ method: 'GET', path: `/api/conversations/${GROUP}/messages` }, { set: `messages.${broken!.at}.${member}`, value }, { sticky: true });
        const expectOthersShown = async () => {
          await openChat(page, GROUP);
          for (const other of others) await expect(bubbleWith(page, other.text).first()).toBeVisible(SETTLE);
          await expectAppStays(page);
        };

        await openSignedIn(page, openApp, control, token);
        await expectOthersShown();
        await page.reload();
        await expect(row(page, GROUP)).toBeVisible(SETTLE);
        await expectOthersShown();
      });
    }
  });

  test.describe('floods', () => {
    test('2,000 messages into the open chat all show, the last one in view', async ({ page, openApp, control }) => {
      await signedInWithChat(page, openApp, control, DIRECT);
      const count = 2_000;
      const label = '洪流';

      const result = await hostileServer(control).flood({ conversationId: DIRECT, senderId: CHEN, count, label });
      expect(result.sent).toBe(count);

      const last = bubbleWith(page, floodHead(label, count, count));
      await expect(last).toBeVisible(SETTLE);
      await settled(page);
      await expect(last).toBeInViewport();
      // The timeline draws only the rows near the view: walk up to the first of the flood,
      // gathering every head drawn on the way. Each scroll draws some fifty rows in front; the
      // walk runs in the page, each scroll waiting for the rows it draws, since round trips of
      // the test for each of those forty drawings cost more than the flood on a busy machine.
      const walk = await windowOf(page).evaluate(
        async (element, { prefix, first, stepTimeoutMs }) => {
          const scroller = element.querySelector<HTMLElement>('.msg-scroll')!;
          const pattern = new RegExp(`^${prefix}\\d+/\\d+`);
          const seen = new Set<string>();
          const topRow = () => scroller.querySelector<HTMLElement>('[data-mid]')?.dataset.mid;
          for (;;) {
            for (const bubble of element.querySelectorAll('.msg-bubble')) {
              const head = bubble.textContent?.match(pattern)?.[0];
              if (head !== undefined) seen.add(head);
            }
            if (seen.has(first)) return { seen: [...seen], stuck: false };
            const before = topRow();
            scroller.scrollTop = 0;
            scroller.dispatchEvent(new Event('scroll'));
            const deadline = performance.now() + stepTimeoutMs;
            while (topRow() === before) {
              if (performance.now() > deadline) return { seen: [...seen], stuck: true };
              await new Promise(requestAnimationFrame);
            }
          }
        },
        { prefix: `${label} `, first: floodHead(label, 1, count), stepTimeoutMs: SETTLE.timeout },
      );
      expect(walk.stuck, `scrolling up drew no further messages (${walk.seen.length} seen)`).toBe(false);
      expect(walk.seen.length).toBe(count);
      // The production build of React names the error by its number only.
      expect((errorsOf.get(page) ?? []).filter((text) => /Maximum update depth|react\.dev\/errors\/185/.test(text))).toEqual([]);
      await expectAppStays(page);
    });

    test('a flood into a group while the window is in the background alerts a handful of times', async ({ page, openApp, control }) => {
      // Thousands are a flood to the alerts: a notification per message would be thousands, and
      // the flood outlasts the throttle's interval on two cores. Tens of thousands prove no more:
      // 50,000 take half a minute on two idle cores, over ten seconds of it the browser's socket
      // work alone.
      const count = 2_000;
      const label = '群洪';
      await page.context().grantPermissions(['notifications']);
      await page.addInitScript(() => {
        const shown: { tag: string; renotify: boolean }[] = [];
        (globalThis as Record<string, unknown>).__notificationsShown = shown;
        const Native = window.Notification;
        window.Notification = class extends Native {
          constructor(title: string, options?: NotificationOptions & { renotify?: boolean }) {
            shown.push({ tag: options?.tag ?? '', renotify: options?.renotify ?? false });
            super(title, options);
          }
        };
        // Another window has the input focus: every new message deserves a notification.
        Document.prototype.hasFocus = () => false;
      });
      await signedInWithChat(page, openApp, control, DIRECT);

      const result = await hostileServer(control).flood({ conversationId: GROUP, senderId: CHEN, count, label, mentions: 1 });
      expect(result.sent).toBe(count);

      await expect(summaryOf(page, GROUP)).toContainText(floodHead(label, count, count), SETTLE);
      await settled(page);
      // A notification that takes the tag of one still up replaces it without a new alert.
      const alerts = await page.evaluate(() => {
        const tags = new Set<string>();
        let alerted = 0;
        for (const { tag, renotify } of (globalThis as Record<string, unknown>).__notificationsShown as { tag: string; renotify: boolean }[]) {
          if (tag === '' || renotify || !tags.has(tag)) alerted += 1;
          tags.add(tag);
        }
        return alerted;
      });
      expect(alerts).toBeGreaterThan(0);
      expect(alerts).toBeLessThanOrEqual(5);
      await expectAppStays(page);
    });
  });

  test('a text of a megabyte arrives whole and the page still answers', async ({ page, openApp, control, servers }) => {
    const hostile = hostileServer(control);
    const length = 1024 * 1024;
    await signedInWithChat(page, openApp, control, DIRECT);

    await hostile.corruptEvent({ event: 'message.new', userId: LIN }, { set: 'message.text', textLength: length });
    await as({ control, baseUrl: servers.devserver.messagingUrl }, CHEN, 'POST', `/api/conversations/${DIRECT}/messages`, { type: 'text', text: '很长' });
    await expectUsedUp(hostile);

    const huge = bubbleWith(page, GENERATED_TEXT_PATTERN.repeat(4));
    await expect(huge).toHaveCount(1, SETTLE);
    await settled(page);
    expect(await huge.evaluate((bubble, text) => bubble.textContent === text, generatedText(length))).toBe(true);

    await row(page, GROUP).click();
    await expect(windowOf(page).locator('.msg-win-name')).toHaveText('产品小分队', SETTLE);
    await expectAppStays(page);
  });
});
