import type { Page } from '@playwright/test';
import { expect, settled, test, type AppFixtures } from '../harness/fixtures';
import { DEMO, expectLoginPage, expectSignedIn, signInThroughForm, type LogEntry } from './account-steps';

// The chat store against the devserver's messaging server: live events over the WebSocket,
// the refresh after a reconnect, and the sign-out on a refused token, seen where the store's
// conversation list shows: the row of the chat in the messenger page and the rail's unread count.

type Control = AppFixtures['control'];

const CHEN = { id: 'u_chen', name: '陈浩然', username: 'chenhaoran', password: 'haoran123' } as const;
const DIRECT_CHAT = 'c_lin_chen';

// The requests of a refresh: the contact lists and the conversation list.
const LIST_PATHS = ['/api/friends', '/api/conversations'];

interface SignIn {
  id: string;
  username: string;
  password: string;
  name: string;
}

function messengerBadge(page: Page) {
  return page.locator('.nav-btn[data-module="messenger"] .nav-badge');
}

/** The chat's row in the conversation list shows this preview. */
async function expectPreview(page: Page, text: string) {
  await expect(page.locator(`.msg-chat-item[data-chat-id="${DIRECT_CHAT}"] .msg-chat-summary`)).toHaveText(text, { timeout: 15_000 });
}

async function unreadOnRail(page: Page): Promise<number> {
  const badge = messengerBadge(page);
  return (await badge.count()) === 0 ? 0 : Number(await badge.textContent());
}

/** The store has loaded once the rail shows the seed's unread count (the server's own sum). */
async function expectUnreadOnRail(page: Page, count: number) {
  if (count === 0) await expect(messengerBadge(page)).toHaveCount(0, { timeout: 15_000 });
  else await expect(messengerBadge(page)).toHaveText(String(count), { timeout: 15_000 });
}

async function messagingRequest(baseUrl: string, token: string, method: string, path: string, body?: unknown) {
  const response = await fetch(baseUrl + path, {
    method,
    headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(response.ok, `${method} ${path}: ${response.status}`).toBe(true);
  return (await response.json()) as Record<string, unknown>;
}

async function serverConversations(control: Control, baseUrl: string, userId: string) {
  const { token } = (await control('POST', 'sessions', { userId })) as { token: string };
  const { conversations } = (await messagingRequest(baseUrl, token, 'GET', '/api/conversations')) as {
    conversations: Array<{ id: string; unread?: number; muted?: boolean }>;
  };
  return conversations;
}

/** What the rail counts: the server's unread of every conversation of the user, muted ones too. */
async function serverUnread(control: Control, baseUrl: string, userId: string): Promise<number> {
  const conversations = await serverConversations(control, baseUrl, userId);
  return conversations.reduce((sum, c) => sum + (c.unread ?? 0), 0);
}

/** Mutes the user's conversation on the server; answers its unread count there. */
async function muteAs(control: Control, baseUrl: string, userId: string, conversationId: string): Promise<number> {
  const { token } = (await control('POST', 'sessions', { userId })) as { token: string };
  await messagingRequest(baseUrl, token, 'PUT', `/api/conversations/${conversationId}/mute`);
  const muted = (await serverConversations(control, baseUrl, userId)).find((c) => c.id === conversationId);
  expect(muted?.muted).toBe(true);
  return muted?.unread ?? 0;
}

/** Posts a text message as the user, through the REST API with a session made by the control. */
async function postAs(control: Control, baseUrl: string, userId: string, text: string) {
  const { token } = (await control('POST', 'sessions', { userId })) as { token: string };
  await messagingRequest(baseUrl, token, 'POST', `/api/conversations/${DIRECT_CHAT}/messages`, { type: 'text', text });
}

/** The messaging server's requests sent with this bearer token. */
async function requestsOf(control: Control, token: string): Promise<LogEntry[]> {
  const { entries } = (await control('GET', 'log?server=messaging')) as { entries: Array<LogEntry & { query?: unknown }> };
  return entries.filter(
    (entry) =>
      entry.method !== 'OPTIONS' &&
      (entry.headers.authorization === `Bearer ${token}` || JSON.stringify(entry.query ?? '').includes(token)),
  );
}

/** Signs in through the form and waits until the store has loaded and its socket is open;
 * answers the session's token. */
async function signInLive(page: Page, user: SignIn, control: Control, baseUrl: string): Promise<string> {
  await signInThroughForm(page, user.username, user.password);
  await expectSignedIn(page, user.name);
  await expectUnreadOnRail(page, await serverUnread(control, baseUrl, user.id));
  const token = await page.evaluate(() => sessionStorage.getItem('nv_bearer_token'));
  expect(token).toBeTruthy();
  await expect.poll(async () => (await requestsOf(control, token!)).some((entry) => entry.path === '/ws')).toBe(true);
  return token!;
}

const listRequests = (entries: LogEntry[]) =>
  entries.filter((entry) => entry.method === 'GET' && LIST_PATHS.includes(entry.path)).map((entry) => entry.path);

test.describe('the chat store against the messaging server', () => {
  // Two sign-ins with their animations are slow on a busy machine.
  test.describe.configure({ timeout: 150_000 });

  test.beforeEach(async ({ control }) => {
    await control('POST', 'reset');
  });

  test('a message one user posts reaches the other over the WebSocket, not by reloading', async ({
    openApp,
    openAppInNewContext,
    control,
    servers,
  }) => {
    const base = servers.devserver.messagingUrl;
    // A muted group with unread messages still counts on the rail.
    expect(await muteAs(control, base, DEMO.id, 'c_team')).toBeGreaterThan(0);
    const lin = await openApp();
    const linToken = await signInLive(lin, DEMO, control, base);
    const chen = await openAppInNewContext();
    await signInLive(chen, CHEN, control, base);
    const linUnread = await unreadOnRail(lin);
    const chenUnread = await unreadOnRail(chen);

    await control('DELETE', 'log');
    await postAs(control, base, CHEN.id, '晚上一起吃饭吗？');
    await expectPreview(lin, '晚上一起吃饭吗？');
    await expectUnreadOnRail(lin, linUnread + 1);
    // The sender's own message counts as read on all of the sender's sessions: once the
    // sender's window shows it, its count is what it was.
    await expectPreview(chen, '晚上一起吃饭吗？');
    expect(await unreadOnRail(chen)).toBe(chenUnread);
    // Nothing was fetched: the count came with the live event. A fetch it started would have left by now.
    await settled(lin);
    expect(listRequests(await requestsOf(control, linToken))).toEqual([]);

    // And the other way round. A reply from another session of 林晓雨 reads the chat, and this
    // window hears that too.
    await postAs(control, base, DEMO.id, '好呀');
    await expectPreview(chen, '好呀');
    await expectUnreadOnRail(chen, chenUnread + 1);
    const linAfterReply = await serverUnread(control, base, DEMO.id);
    expect(linAfterReply).toBeLessThan(linUnread + 1);
    await expectUnreadOnRail(lin, linAfterReply);
  });

  test('after the server closes the socket the client reconnects and refreshes what it missed', async ({
    openApp,
    control,
    servers,
  }) => {
    const base = servers.devserver.messagingUrl;
    const lin = await openApp();
    const token = await signInLive(lin, DEMO, control, base);
    const linUnread = await unreadOnRail(lin);

    await control('DELETE', 'log');
    const { closed } = (await control('POST', 'close', { userId: DEMO.id, code: 1011, reason: 'restart' })) as { closed: number };
    expect(closed).toBe(1);
    // Sent right after the close, while the client usually still waits its second to reconnect:
    // then only the refresh brings it.
    await postAs(control, base, CHEN.id, '你掉线的时候我发了消息');
    await expectPreview(lin, '你掉线的时候我发了消息');
    await expectUnreadOnRail(lin, linUnread + 1);
    // The refresh's other list may still be on its way.
    await settled(lin);

    const entries = await requestsOf(control, token);
    const socketAt = entries.findIndex((entry) => entry.path === '/ws');
    expect(socketAt).toBeGreaterThanOrEqual(0);
    // One reopened socket, then each list requested once more.
    expect(entries.filter((entry) => entry.path === '/ws')).toHaveLength(1);
    expect(listRequests(entries.slice(socketAt + 1)).sort()).toEqual([...LIST_PATHS].sort());
    expect(listRequests(entries.slice(0, socketAt))).toEqual([]);
  });

  for (const { how, refuse } of [
    {
      how: 'the socket of a token the server no longer knows is closed as expired',
      // Every token becomes invalid; the sockets close and the reopened one is refused with 4001.
      refuse: (control: Control) => control('POST', 'reset'),
    },
    {
      how: 'the refresh after a reconnect answers 401',
      refuse: async (control: Control) => {
        await control('POST', 'faults', { server: 'messaging', method: 'GET', path: '/api/conversations', kind: 'status', status: 401 });
        await control('POST', 'close', { userId: DEMO.id, code: 1012 });
      },
    },
  ]) {
    test(`a refused session signs out: ${how}`, async ({ openApp, control, servers }) => {
      const lin = await openApp();
      await signInLive(lin, DEMO, control, servers.devserver.messagingUrl);

      await refuse(control);
      await expectLoginPage(lin);
      expect(((await control('GET', 'faults')) as { faults: unknown[] }).faults).toEqual([]);
      expect(await lin.evaluate(() => sessionStorage.getItem('nv_bearer_token'))).toBeNull();
    });
  }
});
