import type { Page, WebSocketRoute } from '@playwright/test';
import { expect, settled, test } from '../harness/fixtures';
import { CHEN, LIN, openSignedIn, rest, row, sessionOf, SETTLE, summaryOf } from './messenger-steps';

// A message of a million characters, pushed live into the open group chat of 林晓雨: the timeline
// holds all of it, draws its end when scrolled there, copies it whole, the list row shows its
// start, and the page goes on answering. The server takes texts of a few thousand characters
// only, so the socket between it and the page swaps a short message's text for the long one.

const CHAT = 'c_team';
const MARK = '这条消息会变长';
const LINES = Array.from({ length: 30_000 }, (_, index) => `第${index}行 lorem ipsum dolor`).join('\n');
const TEXT = `开头 ${LINES}`.padEnd(999_997, ' 补齐') + ' 结尾';

const windowOf = (page: Page) => page.locator('.msg-window');

/** The last three characters of a part: their text, drawn height and whether the timeline shows them. */
function drawnEnd(part: Element, scroll: boolean) {
  const node = part.lastChild!;
  const length = (node.textContent ?? '').length;
  const range = document.createRange();
  range.setStart(node, length - 3);
  range.setEnd(node, length);
  const timeline = part.closest('.msg-scroll')!;
  if (scroll) timeline.scrollTop += range.getBoundingClientRect().top - timeline.getBoundingClientRect().top - 100;
  const box = range.getBoundingClientRect();
  const area = timeline.getBoundingClientRect();
  return { text: range.toString(), height: box.height, inView: box.top >= area.top && box.bottom <= area.bottom };
}

/** Hands the page every server frame, the one carrying `MARK` with the long text in its place. */
async function swapMarkedText(page: Page) {
  await page.routeWebSocket(/\/ws/, (ws: WebSocketRoute) => {
    const server = ws.connectToServer();
    ws.onMessage((message) => server.send(message));
    server.onMessage((message) => {
      if (typeof message !== 'string' || !message.includes(MARK)) return ws.send(message);
      const event = JSON.parse(message) as { message?: { text?: string }; conversation?: { lastMessage?: { text?: string } } };
      if (event.message?.text === MARK) event.message.text = TEXT;
      if (event.conversation?.lastMessage?.text === MARK) event.conversation.lastMessage.text = TEXT;
      ws.send(JSON.stringify(event));
    });
  });
}

test.describe('a message of a million characters', () => {
  test.describe.configure({ timeout: 90_000 });

  test('is drawn whole, reads to its end, copies whole, and the page answers after it', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    expect(TEXT.length).toBe(1_000_000);
    await page.addInitScript(() => {
      const copied: string[] = [];
      (window as unknown as { copied: string[] }).copied = copied;
      Object.defineProperty(navigator, 'clipboard', {
        configurable: true,
        value: { writeText: (text: string) => (copied.push(text), Promise.resolve()) },
      });
    });
    await swapMarkedText(page);
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, CHAT).click();
    const composer = windowOf(page).locator('.msg-input-textarea');
    await expect(composer).toBeEnabled(SETTLE);

    await rest(servers.devserver.messagingUrl, await sessionOf(control, CHEN), 'POST', `/api/conversations/${CHAT}/messages`, {
      type: 'text',
      text: MARK,
    });
    const bubble = windowOf(page).locator('.msg-row .msg-bubble').filter({ hasText: '开头 第0行' });
    await expect(bubble).toHaveCount(1, SETTLE);
    expect(await bubble.evaluate((element, text) => element.textContent === text, TEXT)).toBe(true);

    // Any part, the middle one as the last, is drawn once it is scrolled into view.
    const parts = bubble.locator('.msg-text-part');
    const count = await parts.count();
    const lastPart = parts.last();
    for (const [part, ending] of [
      [parts.nth(Math.floor(count / 2)), null],
      [lastPart, ' 结尾'],
    ] as const) {
      // Once in view the part is drawn; then its end is brought into view and read.
      await part.scrollIntoViewIfNeeded();
      await settled(page);
      await part.evaluate(drawnEnd, true);
      await settled(page);
      const drawn = await part.evaluate(drawnEnd, false);
      expect(drawn.inView).toBe(true);
      expect(drawn.height).toBeGreaterThan(0);
      if (ending !== null) expect(drawn.text).toBe(ending);
    }

    await lastPart.click({ button: 'right' });
    await page.getByRole('menuitem', { name: '复制' }).click();
    expect(await page.evaluate((text) => (window as unknown as { copied: string[] }).copied.at(-1) === text, TEXT)).toBe(true);

    const summary = await summaryOf(page, CHAT).textContent();
    expect(TEXT.startsWith(summary ?? '')).toBe(true);
    expect((summary ?? '').length).toBeLessThan(1_000);

    await composer.fill('收到');
    await composer.press('Enter');
    const reply = windowOf(page).locator('.msg-row.self .msg-bubble').filter({ hasText: /^收到$/ });
    await expect(reply).toHaveCount(1, SETTLE);
    await expect(reply.locator('..').locator('..').locator('.msg-pending, .msg-resend')).toHaveCount(0, SETTLE);
  });
});
