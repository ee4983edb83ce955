import type { Page } from '@playwright/test';
import { expect, settled, test } from '../harness/fixtures';
import { CHEN, LIN, openSignedIn, row, sessionOf, SETTLE, type Control } from './messenger-steps';

// "查看更早消息" while the chat's list is being replaced by its newest page after a reconnect:
// the older page, asked before the old list's first message, must not land in the new list
// with the messages between the two missing. The server holds the newest page until the older
// request is on its way, then delays the older page until the newest one is in.

const CHAT = 'c_lin_chen';
const MESSAGES = '/api/conversations/:id/messages';

interface ServerMessage {
  id: string;
  seq: number;
}

/** Every message of the chat on the server, in seq order. */
async function serverMessages(baseUrl: string, token: string): Promise<ServerMessage[]> {
  const all: ServerMessage[] = [];
  let before = '';
  for (;;) {
    const response = await fetch(`${baseUrl}/api/conversations/${CHAT}/messages?limit=100${before}`, {
      headers: { authorization: `Bearer ${token}` },
    });
    expect(response.ok).toBe(true);
    const page = (await response.json()) as { messages: ServerMessage[]; hasMore: boolean };
    all.unshift(...page.messages);
    if (!page.hasMore || page.messages.length === 0) return all;
    before = `&before=${page.messages[0]!.seq}`;
  }
}

const timeline = (page: Page) => page.locator('.msg-scroll');
const shownIds = (page: Page) => timeline(page).locator('[data-mid]').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-mid')!));

/** How many GET requests for the path the messaging server has seen, only those asking `before` when told. */
async function gets(control: Control, path: string, asksBefore = false): Promise<number> {
  const { entries } = (await control('GET', 'log?server=messaging')) as { entries: Array<{ method: string; path: string; query?: unknown }> };
  return entries.filter(
    (entry) => entry.method === 'GET' && entry.path === path && (!asksBefore || JSON.stringify(entry.query ?? '').includes('before')),
  ).length;
}

async function flood(control: Control, count: number, label: string) {
  await control('POST', 'flood', { conversationId: CHAT, senderId: CHEN, count, label });
}

/** The next request for a page is held until answered; the one after it is answered late. */
async function holdThenDelay(control: Control) {
  await control('POST', 'faults', { server: 'messaging', method: 'GET', path: MESSAGES, kind: 'hold' });
  await control('POST', 'faults', { server: 'messaging', method: 'GET', path: MESSAGES, kind: 'delay', ms: 3_000 });
}

test.describe('older messages while the list is reloaded', () => {
  test.describe.configure({ timeout: 90_000 });

  for (const [name, keptWhileClosed] of [
    ['the open chat reloaded after a reconnect', false],
    ['a chat whose list was kept while closed, opened after a reconnect', true],
  ] as const) {
    test(`${name}: every message from the first shown to the newest is in the timeline`, async ({ page, openApp, control, servers }) => {
      const lin = await sessionOf(control, LIN);
      await flood(control, 100, '旧');
      await openSignedIn(page, openApp, control, lin);
      await row(page, CHAT).click();
      await expect(timeline(page).getByText('旧 100/100')).toBeVisible(SETTLE);
      if (keptWhileClosed) await row(page, 'c_team').click();
      // Live messages join the held list, so the newest page after the reconnect starts past its first message.
      await flood(control, 40, '新');
      if (!keptWhileClosed) await expect(timeline(page).getByText('新 40/40')).toBeVisible(SETTLE);
      await settled(page);

      if (keptWhileClosed) {
        // The reconnect's refresh unloads the closed chat and reloads the open one; opening the
        // closed one then asks for its newest page.
        const reloads = await gets(control, '/api/conversations/c_team/messages');
        await control('POST', 'close', { userId: LIN, code: 1012 });
        await expect.poll(() => gets(control, '/api/conversations/c_team/messages'), SETTLE).toBe(reloads + 1);
        await settled(page);
        await holdThenDelay(control);
        await row(page, CHAT).click();
      } else {
        await holdThenDelay(control);
        await control('POST', 'close', { userId: LIN, code: 1012 });
      }
      await expect.poll(async () => ((await control('GET', 'held')) as { held: number }).held, SETTLE).toBe(1);
      await expect(timeline(page).getByText('新 40/40')).toBeVisible();
      const asked = await gets(control, `/api/conversations/${CHAT}/messages`, true);
      const [oldFirst] = await shownIds(page);

      await timeline(page).getByText('查看更早消息').click();
      await expect.poll(() => gets(control, `/api/conversations/${CHAT}/messages`, true), SETTLE).toBe(asked + 1);
      await control('POST', 'held/answer');
      // The newest page replaces the list; then the older page comes and is put where it belongs.
      await expect.poll(async () => (await shownIds(page)).includes(oldFirst!), SETTLE).toBe(false);
      await expect.poll(async () => (await shownIds(page)).length, SETTLE).toBeGreaterThan(30);
      await settled(page);

      const server = await serverMessages(servers.devserver.messagingUrl, lin);
      const shown = new Set(await shownIds(page));
      const first = server.findIndex((message) => shown.has(message.id));
      expect(first).toBeGreaterThan(0);
      expect(server.slice(first).filter((message) => !shown.has(message.id)).map((message) => message.seq)).toEqual([]);
      expect(shown.size).toBe(server.length - first);
      await expect(timeline(page).getByText('查看更早消息')).toBeVisible();
    });
  }
});
