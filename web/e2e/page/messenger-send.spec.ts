import { expect, test } from '../harness/fixtures';
import { LIN, openSignedIn, row, sessionOf, SETTLE, summaryOf } from './messenger-steps';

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
    await expect
      .poll(async () => {
        const response = await fetch(`${servers.devserver.messagingUrl}/api/conversations/c_lin_zhou/messages`, {
          headers: { authorization: `Bearer ${zhou}` },
        });
        return response.ok ? JSON.stringify(await response.json()).includes(text) : false;
      }, SETTLE)
      .toBe(true);
  });
});
