import { expect, settled, test } from '../harness/fixtures';
import { badgeOf, CHEN, LIN, openSignedIn, rest, row, sessionOf, SETTLE, summaryOf, type Control } from './messenger-steps';

// The conversation list of the messenger against the devserver's demo seed, signed in as 林晓雨
// with a session made by the control (no sign-in flow); others act over the REST API.

async function pinRequests(control: Control): Promise<number> {
  const { entries } = (await control('GET', 'log?server=messaging')) as { entries: Array<{ method: string; path: string }> };
  return entries.filter((entry) => entry.method === 'PUT' && entry.path === '/api/conversations/c_lin_chen/pin').length;
}

test.describe('conversation list', () => {
  // Each test signs in, waits for the socket and may reload: slow on a busy machine.
  test.describe.configure({ timeout: 60_000 });

  test('shows names, previews and unread counts; a new message updates its row and moves it up', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    // The seed gives 陈浩然 a remark, which the list shows instead of the name.
    await expect(row(page, 'c_lin_chen').locator('.msg-chat-name')).toHaveText('浩然（前端）');
    await expect(row(page, 'c_team').locator('.msg-chat-name')).toHaveText('产品小分队');
    await expect(summaryOf(page, 'c_lin_zhou')).toHaveText('太好了，明天评审的时候一起看。');
    // 林晓雨 wrote the last message there, so nothing in it is unread.
    await expect(badgeOf(page, 'c_lin_zhou')).toHaveCount(0);
    await expect(badgeOf(page, 'c_team')).toHaveText('2');
    // Read once, so only after every list has come in.
    await settled(page);
    const unreadBefore = Number((await badgeOf(page, 'c_lin_chen').textContent()) ?? '0');

    const chen = await sessionOf(control, CHEN);
    await rest(servers.devserver.messagingUrl, chen, 'POST', '/api/conversations/c_lin_chen/messages', {
      type: 'text',
      text: '<b>设计稿</b>看完了',
    });
    await expect(summaryOf(page, 'c_lin_chen')).toHaveText('<b>设计稿</b>看完了', SETTLE);
    await expect(badgeOf(page, 'c_lin_chen')).toHaveText(String(unreadBefore + 1));
    await expect(page.locator('.msg-chat-item').first()).toHaveAttribute('data-chat-id', 'c_lin_chen');
  });

  test('marks a group message that mentions me until it is read', async ({ page, openApp, control, servers }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    const chen = await sessionOf(control, CHEN);
    await rest(servers.devserver.messagingUrl, chen, 'POST', '/api/conversations/c_team/messages', {
      type: 'text',
      text: '@林晓雨 测试版的说明写好了',
      mentions: [LIN],
    });
    await expect(summaryOf(page, 'c_team')).toHaveText('[有人@我] @林晓雨 测试版的说明写好了', SETTLE);
    await expect(summaryOf(page, 'c_team').locator('.msg-summary-alert')).toHaveText('[有人@我]');

    await row(page, 'c_team').click();
    await expect(row(page, 'c_team')).toHaveClass(/active/);
    await expect(page.locator('.msg-window')).toBeVisible();
    await expect(badgeOf(page, 'c_team')).toHaveCount(0, SETTLE);
    await expect(summaryOf(page, 'c_team')).toHaveText('@林晓雨 测试版的说明写好了');
  });

  test('pinned and muted conversations: the section, both marks, a grey badge, and the collapse kept over a reload', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    const lin = await sessionOf(control, LIN);
    const base = servers.devserver.messagingUrl;
    await rest(base, lin, 'PUT', '/api/conversations/c_lin_chen/pin');
    await rest(base, lin, 'PUT', '/api/conversations/c_lin_chen/mute');
    await openSignedIn(page, openApp, control, lin);

    const head = page.locator('.msg-pin-section-head');
    await expect(head).toContainText('置顶 1', SETTLE);
    await expect(row(page, 'c_lin_chen').locator('.msg-chat-mute')).toBeVisible(SETTLE);
    const pinned = row(page, 'c_lin_chen');
    await expect(page.locator('.msg-pin-body .msg-chat-item')).toHaveAttribute('data-chat-id', 'c_lin_chen');
    await expect(pinned).toHaveClass(/pinned/);
    await expect(pinned.locator('.msg-chat-trailing svg').nth(0)).toHaveClass(/msg-chat-mute/);
    await expect(pinned.locator('.msg-chat-trailing svg').nth(1)).toHaveClass(/msg-chat-pin/);
    await expect(badgeOf(page, 'c_lin_chen')).toHaveClass(/gray/);

    await expect(head).toHaveAttribute('title', '收起置顶会话');
    await head.click();
    await expect(head).toHaveAttribute('title', '展开置顶会话');
    await expect(head.locator('[data-badge="pinned-sum"]')).toHaveText('1');
    await expect(page.locator('.msg-pin-body')).toHaveAttribute('aria-hidden', 'true');
    await expect.poll(() => page.locator('.msg-pin-body').evaluate((el) => el.getBoundingClientRect().height)).toBe(0);

    await page.reload();
    await expect(page.locator('.msg-pin-section-head')).toHaveAttribute('title', '展开置顶会话', SETTLE);
    expect(await page.evaluate(() => localStorage.getItem('nv_pinned_collapsed'))).toBe('1');
    await page.locator('.msg-pin-section-head').click();
    await expect(row(page, 'c_lin_chen')).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('nv_pinned_collapsed'))).toBe('0');
  });

  test('the row menu offers pin and mute by the flags; a pin the store refuses leaves the row as it was', async ({
    page,
    openApp,
    control,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    // The server refuses the pin: the store puts the row back as it was.
    await control('POST', 'faults', {
      server: 'messaging',
      method: 'PUT',
      path: '/api/conversations/c_lin_chen/pin',
      kind: 'status',
      status: 500,
      body: { error: { code: 'INTERNAL', message: '服务器开小差了' } },
    });
    await row(page, 'c_lin_chen').click({ button: 'right' });
    const menu = page.getByRole('menu');
    await expect(menu.getByRole('menuitem')).toHaveText(['置顶会话', '消息免打扰']);
    await menu.getByText('置顶会话').click();
    await expect(menu).toHaveCount(0);
    await expect.poll(() => pinRequests(control), SETTLE).toBe(1);
    await expect(row(page, 'c_lin_chen')).not.toHaveClass(/pinned/, SETTLE);
    await expect(page.locator('.msg-pin-section-head')).toHaveCount(0);

    await row(page, 'c_lin_chen').click({ button: 'right' });
    await expect(page.getByRole('menu').getByRole('menuitem')).toHaveText(['置顶会话', '消息免打扰']);
  });
});
