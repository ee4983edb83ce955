import { expect, settled, test } from '../harness/fixtures';
import { badgeOf, CHEN, LIN, openSignedIn, rest, row, sessionOf, SETTLE } from './messenger-steps';

// The messenger page against the devserver's demo seed: what stands beside the list, and the
// open conversation being read only while the messenger module is the one shown.

test.describe('messenger page', () => {
  test.describe.configure({ timeout: 60_000 });

  test('opens the chosen conversation and reads it only while the messenger is shown', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await expect(page.getByText('选择一个会话开始聊天')).toBeVisible();
    await expect(page.locator('.msg-window')).toHaveCount(0);

    await row(page, 'c_lin_zhou').click();
    await expect(page.locator('.msg-window')).toBeVisible();
    await expect(page.getByText('选择一个会话开始聊天')).toHaveCount(0);
    await expect(badgeOf(page, 'c_lin_zhou')).toHaveCount(0, SETTLE);

    await page.locator('.nav-btn[data-module="contacts"]').click();
    await expect(row(page, 'c_lin_zhou')).toBeHidden();
    const zhou = await sessionOf(control, 'u_zhou');
    await rest(servers.devserver.messagingUrl, zhou, 'POST', '/api/conversations/c_lin_zhou/messages', {
      type: 'text',
      text: '评审改到后天了',
    });
    // The pane stays mounted while hidden, so its row still counts what arrived.
    await expect(badgeOf(page, 'c_lin_zhou')).toHaveText('1', SETTLE);

    await page.locator('.nav-btn[data-module="messenger"]').click();
    await expect(row(page, 'c_lin_zhou')).toBeVisible();
    await expect(badgeOf(page, 'c_lin_zhou')).toHaveCount(0, SETTLE);
  });

  test('a message from someone else in a conversation that is not open counts as unread', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, 'c_lin_zhou').click();
    await expect(badgeOf(page, 'c_lin_zhou')).toHaveCount(0, SETTLE);
    // Read once, so only after every list has come in.
    await settled(page);
    const before = Number((await badgeOf(page, 'c_team').textContent()) ?? '0');
    await rest(servers.devserver.messagingUrl, await sessionOf(control, CHEN), 'POST', '/api/conversations/c_team/messages', {
      type: 'text',
      text: '测试包已上传',
    });
    await expect(badgeOf(page, 'c_team')).toHaveText(String(before + 1), SETTLE);
    await expect(row(page, 'c_lin_zhou')).toHaveClass(/active/);
  });
});
