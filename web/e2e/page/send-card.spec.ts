import { expect, settled, test } from '../harness/fixtures';
import { CHEN, LIN, SETTLE } from './messenger-steps';
import { composerOf, dialogNamed, messageRows, openChat, openTwoSignedIn, windowOf, ZHOU } from './contact-steps';

// What the messenger sends between two users signed in at once: a contact card picked with the
// composer's card tool, and a group text whose @mention was picked from the mention list.

test.describe('cards and mentions between two users', () => {
  test.describe.configure({ timeout: 180_000 });

  test.beforeEach(async ({ control }) => {
    await control('POST', 'reset');
  });

  test("a contact card from the composer's card tool reaches the other user", async ({ page, openApp, openAppInNewContext, control }) => {
    const fixtures = { page, openApp, openAppInNewContext, control };
    const { first: lin, second: chen } = await openTwoSignedIn(fixtures, LIN, CHEN);
    await Promise.all([openChat(lin, 'c_lin_chen'), openChat(chen, 'c_lin_chen')]);
    const cardsAt = (page: typeof lin) => messageRows(page).filter({ hasText: '周梦琪' });
    // Counted once, so only after the timelines have loaded.
    await Promise.all([settled(lin), settled(chen)]);
    const before = await cardsAt(chen).count();

    await windowOf(lin).getByRole('button', { name: '名片', exact: true }).click();
    const picker = dialogNamed(lin, '发送名片');
    await expect(picker).toBeVisible();
    await expect(picker.getByRole('button', { name: '发送', exact: true })).toBeDisabled();
    await picker.getByPlaceholder('搜索好友').fill('梦琪');
    await picker.getByRole('button', { name: '周梦琪' }).click();
    await expect(picker).toContainText('将发送「周梦琪」的名片');
    await picker.getByRole('button', { name: '发送', exact: true }).click();
    await expect(picker).toHaveCount(0);

    await expect(cardsAt(lin)).toHaveCount(before + 1, SETTLE);
    await expect(cardsAt(chen)).toHaveCount(before + 1, SETTLE);

    // The picker starts over on its next opening.
    await windowOf(lin).getByRole('button', { name: '名片', exact: true }).click();
    await expect(picker.getByPlaceholder('搜索好友')).toHaveValue('');
    await expect(picker).toContainText('选择一位好友');
    await picker.getByRole('button', { name: '取消' }).click();
    await expect(picker).toHaveCount(0);
  });

  test('a group text with a picked @mention arrives with the mention drawn, the pending copy at once', async ({ page, openApp, openAppInNewContext, control }) => {
    const fixtures = { page, openApp, openAppInNewContext, control };
    const { first: lin, second: zhou } = await openTwoSignedIn(fixtures, LIN, ZHOU);
    await Promise.all([openChat(lin, 'c_team'), openChat(zhou, 'c_team')]);
    const stamp = Date.now();

    const input = composerOf(lin);
    await input.fill(`请看一下 ${stamp} `);
    await input.press('End');
    await input.pressSequentially('@');
    const list = windowOf(lin).locator('.msg-mention-panel');
    await expect(list).toBeVisible(SETTLE);
    await list.locator('.msg-mention-item', { hasText: '周梦琪' }).click();
    await expect(input).toHaveValue(new RegExp(`@周梦琪`));
    await input.pressSequentially('的稿子');

    // The server takes its time; the sender's copy is drawn before it answers.
    await control('POST', 'faults', {
      server: 'messaging',
      method: 'POST',
      path: '/api/conversations/c_team/messages',
      kind: 'delay',
      ms: 6000,
    });
    await input.press('Enter');
    const sent = messageRows(lin).filter({ hasText: String(stamp) });
    await expect(sent.locator('.msg-pending')).toBeVisible({ timeout: 5000 });
    await expect(sent.locator('.msg-mention')).toHaveText('@周梦琪');

    const received = messageRows(zhou).filter({ hasText: String(stamp) });
    await expect(received).toHaveCount(1, SETTLE);
    await expect(received.locator('.msg-mention')).toHaveText('@周梦琪');
    await expect(received).toContainText('的稿子');
    await expect(sent.locator('.msg-pending, .msg-resend')).toHaveCount(0, SETTLE);
  });
});
