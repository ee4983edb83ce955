import type { Page } from '@playwright/test';
import { expect, settled, test } from '../harness/fixtures';
import { LIN, openSignedIn, row, sessionOf, SETTLE } from './messenger-steps';

// Texts written to break the layout or to lie about what they are, sent in the one-to-one chat
// of 林晓雨 and 陈浩然: a line of 5,000 combining marks stays inside its bubble (the timeline never
// scrolls sideways), and a file name with a right-to-left override shows its real extension.

const CHAT = 'c_lin_chen';
const COMBINING = Array.from({ length: 5000 }, (_, index) => String.fromCharCode(0x300 + (index % 0x70))).join('');
const RTL_FILE_NAME = '发票\u202Efdp.exe';

const windowOf = (page: Page) => page.locator('.msg-window');
const composerOf = (page: Page) => windowOf(page).locator('.msg-input-textarea');

/** The characters of an element in the order they are drawn, left to right (invisible ones left out). */
function drawnText(element: Element): string {
  const drawn: { left: number; text: string }[] = [];
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent ?? '';
    for (let at = 0; at < text.length; at += 1) {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      const box = range.getBoundingClientRect();
      if (box.width > 0) drawn.push({ left: box.left, text: text[at]! });
    }
  }
  return drawn
    .sort((a, b) => a.left - b.left)
    .map((entry) => entry.text)
    .join('');
}

test.describe('hostile text', () => {
  test.describe.configure({ timeout: 60_000 });

  test('a line of combining marks stays in its bubble, and an overridden file name reads with its real extension', async ({
    page,
    openApp,
    control,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, CHAT).click();
    await expect(composerOf(page)).toBeEnabled(SETTLE);

    await composerOf(page).fill(COMBINING);
    await composerOf(page).press('Enter');
    await expect(composerOf(page)).toHaveValue('');
    const marks = windowOf(page).locator('.msg-row.self .msg-bubble').filter({ hasText: COMBINING.slice(0, 100) });
    await expect(marks).toHaveCount(1, SETTLE);
    await expect(marks.locator('..').locator('..').locator('.msg-pending, .msg-resend')).toHaveCount(0, SETTLE);

    await windowOf(page).locator('input[data-testid="composer-picker-any"]').setInputFiles({
      name: RTL_FILE_NAME,
      mimeType: 'application/octet-stream',
      buffer: Buffer.from('MZ'),
    });
    const fileName = windowOf(page).locator('.msg-row.self .msg-file-name').last();
    await expect(fileName).toContainText('发票', SETTLE);
    // The new rows' entry motion has ended: their boxes are where they stay.
    await settled(page);

    const scroll = windowOf(page).locator('.msg-scroll');
    const widths = await scroll.evaluate((element) => ({ scroll: element.scrollWidth, client: element.clientWidth }));
    expect(widths.scroll).toBeLessThanOrEqual(widths.client);

    expect(await fileName.evaluate(drawnText)).toMatch(/\.exe$/);
  });
});
