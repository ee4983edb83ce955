import { expect, settled, test } from '../harness/fixtures';
import { LIN, openSignedIn, row, sessionOf, SETTLE } from './messenger-steps';

// "撤回" is offered while a message is less than two minutes old on the server's clock, which
// stamped it, whatever the computer's own clock says: the page learns the difference from the
// server's replies. The page's clock is set hours off with Playwright's clock (which runs on
// from there); the messages are stored by the devserver's history control, stamped in the past.

const HOUR = 3_600_000;
const CONVERSATION = 'c_lin_chen';

for (const [label, shift] of [
  ['ahead of', 2 * HOUR],
  ['behind', -2 * HOUR],
] as const) {
  test(`with the computer's clock two hours ${label} the server's, recall follows the server's clock`, async ({
    page,
    openApp,
    control,
  }) => {
    const store = (ageMs: number, text: string) =>
      control('POST', 'history', { conversationId: CONVERSATION, senderId: LIN, count: 1, label: text, ageMs });
    await store(180_000, '三分钟前');
    await store(5_000, '五秒前');
    await page.clock.install({ time: Date.now() + shift });
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, CONVERSATION).click();

    const menu = page.locator('.ctx-menu');
    for (const [text, offered] of [
      ['五秒前 1/1', true],
      ['三分钟前 1/1', false],
    ] as const) {
      const message = page.locator('.msg-window .msg-row.self').filter({ hasText: text });
      await expect(message).toBeVisible(SETTLE);
      await settled(page);
      await message.locator('.msg-content-wrap').click({ button: 'right' });
      await expect(menu).toBeVisible();
      await expect(menu.getByText('撤回', { exact: true })).toHaveCount(offered ? 1 : 0);
      await page.keyboard.press('Escape');
      await expect(menu).toHaveCount(0);
    }
  });
}
