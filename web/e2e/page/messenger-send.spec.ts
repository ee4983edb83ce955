import { expect, test, withDevSettings } from '../harness/fixtures';
import { LIN, openSignedIn, row, sessionOf, SETTLE, summaryOf, type Control } from './messenger-steps';

// The composer inside the real messenger: what is typed and sent with Enter reaches the peer.

test.describe('messenger composer', () => {
  test.describe.configure({ timeout: 60_000 });

  test('typing and Enter send a text that the other user receives', async ({ page, openApp, control, servers }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, 'c_lin_zhou').click();
    const input = page.locator('.msg-window .msg-input-textarea');
    await expect(input).toBeEnabled();

    const text = `周五前给你 ${Date.now()}`;
    await input.fill(text);
    await expect(summaryOf(page, 'c_lin_zhou')).toContainText('[草稿]');
    await input.press('Enter');
    await expect(input).toHaveValue('');
    await expect(page.locator('.msg-window .msg-row').filter({ hasText: text })).toBeVisible(SETTLE);
    await expect(summaryOf(page, 'c_lin_zhou')).not.toContainText('[草稿]');

    const zhou = await sessionOf(control, 'u_zhou');
    await expect.poll(() => copiesSeenBy(servers.devserver.messagingUrl, zhou, text), SETTLE).toBe(1);
  });

  test('a send the server holds shows as failed at its deadline, and its retry and late answer leave one copy', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    // A short deadline, so the check waits on the failed mark rather than on the real 20 s.
    await withDevSettings(page, { sendDeadlineMs: 3_000 });
    await control('POST', 'faults', {
      server: 'messaging',
      method: 'POST',
      path: '/api/conversations/c_lin_zhou/messages',
      kind: 'hold',
      sticky: true,
    });
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, 'c_lin_zhou').click();
    const input = page.locator('.msg-window .msg-input-textarea');
    await expect(input).toBeEnabled();

    const text = `没有回音 ${Date.now()}`;
    await input.fill(text);
    await input.press('Enter');
    const sent = page.locator('.msg-window .msg-row').filter({ hasText: text });
    await expect(sent.locator('.msg-pending')).toHaveText('发送中');
    const retry = sent.getByRole('button', { name: '发送失败，重发' });
    await expect(retry).toBeVisible(SETTLE);
    // A lost answer is no server error: the failed mark says it all, with no notice.
    await expect(page.locator('.msg-notice-pill')).toHaveCount(0);
    expect(await heldSends(control)).toBe(1);

    await retry.click();
    await expect.poll(() => heldSends(control), SETTLE).toBe(2);
    await control('POST', 'held/answer');

    await expect(sent).toHaveCount(1);
    await expect(sent.locator('.msg-pending')).toHaveCount(0, SETTLE);
    await expect(sent.getByRole('button', { name: '发送失败，重发' })).toHaveCount(0);
    const zhou = await sessionOf(control, 'u_zhou');
    expect(await copiesSeenBy(servers.devserver.messagingUrl, zhou, text)).toBe(1);
  });
});

async function heldSends(control: Control): Promise<number> {
  return ((await control('GET', 'held')) as { held: number }).held;
}

/** How many messages with this text the user finds in the conversation. */
async function copiesSeenBy(messagingUrl: string, token: string, text: string): Promise<number> {
  const response = await fetch(`${messagingUrl}/api/conversations/c_lin_zhou/messages`, {
    headers: { authorization: `Bearer ${token}` },
  });
  if (!response.ok) return 0;
  const { messages } = (await response.json()) as { messages: Array<{ text: string }> };
  return messages.filter((message) => message.text === text).length;
}
