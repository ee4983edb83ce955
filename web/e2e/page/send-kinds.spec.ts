import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium, type APIRequestContext, type Page, type WebSocketRoute } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../harness/chromium';
import { devSettingsOf, expect, settled, test, type AppFixtures } from '../harness/fixtures';
import { trackRequests } from '../harness/settled';
import { DEMO, expectSignedIn, signInThroughForm, type LogEntry } from './account-steps';
import { CHEN, LIN, openSignedIn, row, sessionOf, SETTLE, type Control } from './messenger-steps';

// Every kind of message the messenger's composer sends in the one-to-one chat of 林晓雨 and
// 陈浩然, seen by both, and the sending rules the sender sees: one pending copy at once that
// becomes exactly one message in either order of reply and live event, the retry of a failed
// send, a quote whose message was recalled meanwhile, and a refused reaction.

const CHAT = 'c_lin_chen';
const MESSAGES_PATH = `/api/conversations/${CHAT}/messages`;
const CHEN_SIGN_IN = { username: 'chenhaoran', password: 'haoran123', name: '陈浩然' } as const;

// A 2 × 2 PNG, decoded by the browser like any picture.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DwHwyBNBAzMDAwAAB3lgT8cLbQ8QAAAABJRU5ErkJggg==',
  'base64',
);

type Fixtures = Pick<AppFixtures, 'openApp' | 'openAppInNewContext'>;

const windowOf = (page: Page) => page.locator('.msg-window');
const composerOf = (page: Page) => windowOf(page).locator('.msg-input-textarea');
const rowsWith = (page: Page, text: string) => windowOf(page).locator('.msg-row').filter({ hasText: text });

async function openChat(page: Page) {
  await row(page, CHAT).click();
  await expect(composerOf(page)).toBeEnabled(SETTLE);
}

/** Both users signed in through the login form, each in a browser context of its own, the chat open. */
async function signInBoth({ openApp, openAppInNewContext }: Fixtures): Promise<{ lin: Page; chen: Page }> {
  const lin = await openApp();
  await signInThroughForm(lin, DEMO.username, DEMO.password);
  await expectSignedIn(lin);
  const chen = await openAppInNewContext();
  await signInThroughForm(chen, CHEN_SIGN_IN.username, CHEN_SIGN_IN.password);
  await expectSignedIn(chen, CHEN_SIGN_IN.name);
  await Promise.all([openChat(lin), openChat(chen)]);
  return { lin, chen };
}

async function sendText(page: Page, text: string) {
  await composerOf(page).fill(text);
  await composerOf(page).press('Enter');
  await expect(composerOf(page)).toHaveValue('');
}

/** The message sent is drawn once, no longer pending or failed. */
async function expectSentOnce(page: Page, text: string) {
  const rows = rowsWith(page, text);
  await expect(rows).toHaveCount(1, SETTLE);
  await expect(rows.locator('.msg-pending, .msg-resend')).toHaveCount(0, SETTLE);
}

type AsUser = (method: string, path: string, body?: unknown) => Promise<Record<string, unknown>>;

/** REST calls to the messaging server with a user's session, through Playwright's request client. */
function asUser(api: APIRequestContext, baseUrl: string, token: string): AsUser {
  return async (method, path, body) => {
    const reply = await api.fetch(baseUrl + path, { method, headers: { authorization: `Bearer ${token}` }, data: body });
    expect(reply.ok(), `${method} ${path}: ${reply.status()}`).toBe(true);
    return (await reply.json()) as Record<string, unknown>;
  };
}

async function postText(user: AsUser, text: string): Promise<string> {
  const { message } = (await user('POST', MESSAGES_PATH, { type: 'text', text })) as { message: { id: string } };
  return message.id;
}

/** How many messages of the chat with this text the server keeps. */
async function serverCopies(user: AsUser, text: string): Promise<number> {
  const { messages } = (await user('GET', `${MESSAGES_PATH}?limit=100`)) as { messages: Array<{ text?: string }> };
  return messages.filter((message) => message.text === text).length;
}

/** The page's sends in the chat, as the server logged their bodies. */
async function sendBodies(control: Control): Promise<Array<Record<string, unknown>>> {
  const { entries } = (await control('GET', 'log?server=messaging')) as { entries: LogEntry[] };
  return entries
    .filter((entry) => entry.method === 'POST' && entry.path === MESSAGES_PATH)
    .map((entry) => entry.body as Record<string, unknown>);
}

async function failOnce(control: Control, method: string, path: string, status = 500) {
  await control('POST', 'faults', { server: 'messaging', method, path, kind: 'status', status });
}

/** Sits between the page and the messaging server's socket; `hold` decides which server frames
 * wait (they go on when `release` is called) and `drop` which never arrive. */
function relaySocket(page: Page, rules: { hold?: (event: Record<string, unknown>) => boolean; drop?: (event: Record<string, unknown>) => boolean }) {
  const held: Array<() => void> = [];
  const seen: Array<Record<string, unknown>> = [];
  let released = false;
  const ready = page.routeWebSocket(/\/ws/, (ws: WebSocketRoute) => {
    const server = ws.connectToServer();
    ws.onMessage((message) => server.send(message));
    server.onMessage((message) => {
      const event = typeof message === 'string' ? (JSON.parse(message) as Record<string, unknown>) : {};
      seen.push(event);
      if (rules.drop?.(event)) return;
      if (!released && rules.hold?.(event)) held.push(() => ws.send(message));
      else ws.send(message);
    });
  });
  return {
    ready,
    seen,
    release() {
      released = true;
      for (const send of held.splice(0)) send();
    },
  };
}

// Places in the message menu's row of quick reactions.
const QUICK_INDEX = { thumbs: 0, heart: 1 } as const;

const isMessageNew = (event: Record<string, unknown>) => event.type === 'message.new';

test.describe('sending every kind of message', () => {
  test.describe.configure({ timeout: 120_000 });

  test.beforeEach(async ({ control }) => {
    await control('POST', 'reset');
  });

  test('text with a reply, pictures picked and pasted, a file and a sticker reach the other user', async ({
    openApp,
    openAppInNewContext,
  }) => {
    const { lin, chen } = await signInBoth({ openApp, openAppInNewContext });
    const stamp = Date.now();

    // 陈浩然 writes; 林晓雨 answers it from the message's menu.
    const question = `明天几点开会？${stamp}`;
    await sendText(chen, question);
    await expectSentOnce(chen, question);
    await expect(rowsWith(lin, question)).toHaveCount(1, SETTLE);
    await rowsWith(lin, question).click({ button: 'right' });
    await lin.getByText('回复', { exact: true }).click();
    await expect(windowOf(lin).locator('.msg-replybar')).toContainText(question);
    const answer = `十点，会议室 B ${stamp}`;
    await sendText(lin, answer);
    await expect(windowOf(lin).locator('.msg-replybar')).toHaveCount(0);
    await expectSentOnce(lin, answer);
    const answerAtChen = rowsWith(chen, answer);
    await expect(answerAtChen).toHaveCount(1, SETTLE);
    await expect(answerAtChen.locator('.msg-reply')).toContainText(question);

    const imagesAt = (page: Page, self: boolean) =>
      windowOf(page).locator(`.msg-row${self ? '.self' : ':not(.self)'} .msg-image-real`);
    // Counted once, so only after both timelines have loaded.
    await Promise.all([settled(lin), settled(chen)]);
    const imagesBefore = await imagesAt(chen, false).count();
    const ownImagesBefore = await imagesAt(lin, true).count();

    // A picture through the tools' picker.
    await windowOf(lin).locator('input[data-testid="composer-picker-image/*"]').setInputFiles({
      name: '白板.png',
      mimeType: 'image/png',
      buffer: PNG,
    });
    await expect(imagesAt(chen, false)).toHaveCount(imagesBefore + 1, SETTLE);

    // A picture pasted into the text area.
    await composerOf(lin).focus();
    await composerOf(lin).evaluate((area, base64) => {
      const bytes = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
      const data = new DataTransfer();
      data.items.add(new File([bytes], '截图.png', { type: 'image/png' }));
      area.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, PNG.toString('base64'));
    await expect(imagesAt(chen, false)).toHaveCount(imagesBefore + 2, SETTLE);
    await expect(composerOf(lin)).toHaveValue('');

    // A file through the other picker.
    const fileName = `报价单-${stamp}.pdf`;
    await windowOf(lin).locator('input[data-testid="composer-picker-any"]').setInputFiles({
      name: fileName,
      mimeType: 'application/pdf',
      buffer: Buffer.from('%PDF-1.4\n%%EOF\n'),
    });
    await expect(windowOf(chen).locator('.msg-file-name', { hasText: fileName })).toHaveCount(1, SETTLE);
    await expect(windowOf(lin).locator('.msg-file-name', { hasText: fileName })).toHaveCount(1, SETTLE);

    // A saved sticker from the emoji panel's second tab.
    await windowOf(lin).getByRole('button', { name: '表情', exact: true }).click();
    await lin.locator('.msg-emoji-tab', { hasText: '收藏' }).click();
    await lin.locator('.msg-sticker').first().click();
    await expect(imagesAt(chen, false)).toHaveCount(imagesBefore + 3, SETTLE);

    // The sender has one copy of each, none left pending.
    await expect(imagesAt(lin, true)).toHaveCount(ownImagesBefore + 3, SETTLE);
    await expect(windowOf(lin).locator('.msg-pending, .msg-resend')).toHaveCount(0, SETTLE);
    // The pictures are drawn, not left as empty boxes.
    await expect
      .poll(() => imagesAt(chen, false).last().evaluate((image) => (image as HTMLImageElement).naturalWidth), SETTLE)
      .toBeGreaterThan(0);
  });

  for (const order of ['late reply and event', 'event first', 'reply first'] as const) {
    test(`the pending copy becomes exactly one message: ${order}`, async ({ page, openApp, control, servers, request }) => {
      const relay = relaySocket(page, { hold: order === 'reply first' ? isMessageNew : undefined });
      await relay.ready;
      if (order === 'event first') {
        // The server's answer waits until its live event has reached the page.
        await page.route(`**${MESSAGES_PATH}`, async (route) => {
          if (route.request().method() !== 'POST') return route.fallback();
          const response = await route.fetch();
          await expect.poll(() => relay.seen.filter(isMessageNew).length, SETTLE).toBeGreaterThan(0);
          await expect(page.locator('.msg-window .msg-pending')).toHaveCount(0, SETTLE);
          await route.fulfill({ response });
        });
      }
      await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
      await openChat(page);
      if (order === 'late reply and event') {
        await control('POST', 'faults', { server: 'messaging', method: 'POST', path: '/api/conversations/:id/messages', kind: 'delay', ms: 2_000 });
      }

      const text = `收到，马上看 ${order} ${Date.now()}`;
      const responded = page.waitForResponse((response) => response.request().method() === 'POST' && response.url().endsWith(MESSAGES_PATH));
      await sendText(page, text);
      if (order === 'late reply and event') await expect(rowsWith(page, text).locator('.msg-pending')).toHaveCount(1);
      await expect(rowsWith(page, text)).toHaveCount(1);
      await responded;
      if (order === 'reply first') {
        await expect(rowsWith(page, text).locator('.msg-pending')).toHaveCount(0, SETTLE);
        relay.release();
        await expect.poll(() => relay.seen.filter(isMessageNew).length, SETTLE).toBeGreaterThan(0);
      }
      await expectSentOnce(page, text);

      const chen = asUser(request, servers.devserver.messagingUrl, await sessionOf(control, CHEN));
      expect(await serverCopies(chen, text)).toBe(1);
    });
  }

  test('a failed send offers the retry, which sends it again with the same clientId', async ({ page, openApp, control, servers, request }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openChat(page);
    await failOnce(control, 'POST', '/api/conversations/:id/messages');
    await control('DELETE', 'log');

    const text = `文件我晚点发你 ${Date.now()}`;
    await sendText(page, text);
    const resend = rowsWith(page, text).locator('.msg-resend');
    await expect(resend).toHaveText('发送失败，重发', SETTLE);
    await resend.click();
    await expectSentOnce(page, text);

    const bodies = await sendBodies(control);
    expect(bodies).toHaveLength(2);
    expect(bodies[0]?.clientId).toEqual(expect.any(String));
    expect(bodies[1]?.clientId).toBe(bodies[0]?.clientId);
    const chen = asUser(request, servers.devserver.messagingUrl, await sessionOf(control, CHEN));
    expect(await serverCopies(chen, text)).toBe(1);
  });

  test('a file answering a message recalled meanwhile goes again without its quote', async ({ page, openApp, control, servers, request }) => {
    // The page must not hear of the recall, as if it happened just before the send.
    const relay = relaySocket(page, {
      drop: (event) => event.type === 'message.updated' && (event.message as { recalled?: boolean } | undefined)?.recalled === true,
    });
    await relay.ready;
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openChat(page);
    const chen = asUser(request, servers.devserver.messagingUrl, await sessionOf(control, CHEN));
    const question = `这个方案可以吗？${Date.now()}`;
    const questionId = await postText(chen, question);
    await expect(rowsWith(page, question)).toHaveCount(1, SETTLE);
    await rowsWith(page, question).click({ button: 'right' });
    await page.getByText('回复', { exact: true }).click();
    await expect(page.locator('.msg-replybar')).toBeVisible();

    await chen('POST', `${MESSAGES_PATH}/${questionId}/recall`);
    await control('DELETE', 'log');
    // A file answers it: an upload's send drops a refused quote and goes again.
    const fileName = `修改意见-${Date.now()}.txt`;
    await page.locator('.msg-window input[data-testid="composer-picker-any"]').setInputFiles({
      name: fileName,
      mimeType: 'text/plain',
      buffer: Buffer.from('第二页的图换成新版\n'),
    });
    const answerRow = windowOf(page).locator('.msg-row.self').filter({ has: page.locator('.msg-file-name', { hasText: fileName }) });
    await expect(answerRow).toHaveCount(1, SETTLE);
    await expect(answerRow.locator('.msg-pending, .msg-resend')).toHaveCount(0, SETTLE);
    await expect(answerRow.locator('.msg-reply')).toHaveCount(0);
    await expect(page.getByText('引用的消息已撤回或不存在')).toBeVisible(SETTLE);

    const bodies = await sendBodies(control);
    expect(bodies).toHaveLength(2);
    expect(bodies[0]?.replyToId).toBe(questionId);
    expect(bodies[1]).not.toHaveProperty('replyToId');
    expect(bodies[1]?.clientId).toEqual(expect.any(String));
    expect(bodies[1]?.clientId).toBe(bodies[0]?.clientId);
    expect(bodies[1]?.uploadId).toBe(bodies[0]?.uploadId);
  });

  for (const { what, emoji } of [
    { what: 'a new reaction', emoji: 'heart' },
    { what: 'joining a reaction', emoji: 'thumbs' },
  ] as const) {
    test(`a refused reaction restores exactly the previous list: ${what}`, async ({ page, openApp, control, servers, request }) => {
      await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
      await openChat(page);
      const chen = asUser(request, servers.devserver.messagingUrl, await sessionOf(control, CHEN));
      const text = `周末去爬山 ${Date.now()}`;
      const id = await postText(chen, text);
      await chen('PUT', `${MESSAGES_PATH}/${id}/reactions/${encodeURIComponent('👍')}`);
      await chen('PUT', `${MESSAGES_PATH}/${id}/reactions/${encodeURIComponent('🎉')}`);
      const chips = rowsWith(page, text).locator('.msg-reaction');
      const before = ['👍1', '🎉1'];
      await expect(chips).toHaveText(before, SETTLE);

      let failed = false;
      await page.route(/\/reactions\//, async (route) => {
        // Held a moment so the optimistic chip can be seen before the refusal.
        await expect(chips).not.toHaveText(before);
        failed = true;
        await route.fallback();
      });
      await failOnce(control, 'PUT', '/api/conversations/:id/messages/:messageId/reactions/:emoji');
      await rowsWith(page, text).locator('.msg-content-wrap').click({ button: 'right' });
      await page.locator('.ctx-menu-emoji').nth(QUICK_INDEX[emoji]).click();
      await expect.poll(() => failed, SETTLE).toBe(true);
      await expect(chips).toHaveText(before, SETTLE);
      await expect(rowsWith(page, text).locator('.msg-reaction.mine')).toHaveCount(0);
      expect(((await control('GET', 'faults')) as { faults: unknown[] }).faults).toEqual([]);
    });
  }

  test('a voice message recorded from the fake microphone reaches the other user', async ({ control, servers, request }, testInfo) => {
    // The fake microphone needs a browser of its own, started with it.
    const browser = await chromium.launch({
      executablePath: CHROMIUM_PATH,
      args: chromiumArgs(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream']),
    });
    try {
      const { locale, timezoneId } = testInfo.project.use;
      const context = await browser.newContext({ locale, timezoneId });
      trackRequests(context);
      await context.addInitScript((settings) => {
        (globalThis as Record<string, unknown>).__NUVIK_DEV_SETTINGS__ = settings;
      }, devSettingsOf(servers.devserver));
      const page = await context.newPage();
      const openHere = async (path = '/') => {
        await page.goto(servers.page.url + path);
        return page;
      };
      await openSignedIn(page, openHere, control, await sessionOf(control, LIN));
      await openChat(page);
      const voices = windowOf(page).locator('.msg-row.self .msg-voice');
      // Counted once, so only after the timeline has loaded.
      await settled(page);
      const before = await voices.count();

      await windowOf(page).getByRole('button', { name: '语音消息', exact: true }).click();
      const clock = page.locator('.msg-record-bar .msg-record-time');
      await expect(clock).toBeVisible(SETTLE);
      await expect(clock).not.toHaveText(/^0+:00$/, SETTLE);
      await page.locator('.msg-record-bar .btn-primary').click();
      await expect(voices).toHaveCount(before + 1, SETTLE);
      await expect(windowOf(page).locator('.msg-pending, .msg-resend')).toHaveCount(0, SETTLE);

      const chen = asUser(request, servers.devserver.messagingUrl, await sessionOf(control, CHEN));
      const { messages } = (await chen('GET', `${MESSAGES_PATH}?limit=100`)) as {
        messages: Array<{ type: string; senderId: string; voice?: { durationSec: number; name: string } }>;
      };
      const voice = messages.filter((message) => message.type === 'voice').at(-1);
      expect(voice?.senderId).toBe(LIN);
      expect(voice?.voice?.name).toMatch(/\.webm$/);
      expect(voice?.voice?.durationSec).toBeGreaterThanOrEqual(1);
    } finally {
      await browser.close();
    }
  });

  test('a video made at test time reaches the other user with its length and thumbnail', async ({ page, openApp, control, servers, request }) => {
    const folder = mkdtempSync(path.join(tmpdir(), 'send-video-'));
    try {
      const file = path.join(folder, 'clip.webm');
      execFileSync('ffmpeg', [
        '-hide_banner', '-loglevel', 'error', '-y',
        '-f', 'lavfi', '-i', 'testsrc=size=160x120:rate=10',
        '-t', '2', '-c:v', 'libvpx', '-b:v', '200k', file,
      ]);
      await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
      await openChat(page);
      const videos = windowOf(page).locator('.msg-row.self .im-video-box');
      // Counted once, so only after the timeline has loaded.
      await settled(page);
      const before = await videos.count();

      await windowOf(page).locator('input[data-testid="composer-picker-video/*"]').setInputFiles({
        name: '演示.webm',
        mimeType: 'video/webm',
        buffer: readFileSync(file),
      });
      await expect(videos).toHaveCount(before + 1, SETTLE);
      await expect(windowOf(page).locator('.msg-pending, .msg-resend')).toHaveCount(0, SETTLE);

      const chen = asUser(request, servers.devserver.messagingUrl, await sessionOf(control, CHEN));
      const { messages } = (await chen('GET', `${MESSAGES_PATH}?limit=100`)) as {
        messages: Array<{ type: string; senderId: string; video?: Record<string, unknown> }>;
      };
      const video = messages.filter((message) => message.type === 'video').at(-1);
      expect(video?.senderId).toBe(LIN);
      expect(video?.video).toMatchObject({ name: '演示.webm', durationSec: 2, width: 160, height: 120 });
      expect(video?.video?.thumb).toMatchObject({ width: 160, height: 120, url: expect.stringMatching(/\.jpg$/) });
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
