import type { Page } from '@playwright/test';
import { installFakeHost, type FakeHost } from '../harness/fakeHost';
import { expect, settled, test } from '../harness/fixtures';
import { expectLoginPage, signOutThroughMenu } from './account-steps';
import { CHEN, LIN, openSignedIn, rest, row, sessionOf, SETTLE } from './messenger-steps';

// The chat window's side panels in 林晓雨's messenger: pinning a group message and finding it
// in 置顶消息, searching a conversation page by page, the one-to-one settings with remark,
// pin, mute and blacklist; and, through a stand-in host, desktop notifications and the
// taskbar's unread mark.

const windowOf = (page: Page) => page.locator('.msg-window');
const rowWith = (page: Page, text: string) => windowOf(page).locator('.msg-row').filter({ hasText: text });
const panel = (page: Page, name: string) => page.getByRole('dialog', { name });

async function getJson<T>(baseUrl: string, token: string, path: string): Promise<T> {
  const response = await fetch(baseUrl + path, { headers: { authorization: `Bearer ${token}` } });
  expect(response.ok, `GET ${path}: ${response.status}`).toBe(true);
  return (await response.json()) as T;
}

test.describe('chat side panels', () => {
  test.describe.configure({ timeout: 90_000 });

  test('a pinned group message is listed in 置顶消息, jumps to its place and is unpinned there', async ({
    page,
    openApp,
    control,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, 'c_team').click();
    const text = '周五前可以出第一个测试版。';
    await rowWith(page, text).locator('.msg-content-wrap').click({ button: 'right' });
    await page.locator('.ctx-menu').getByText('置顶消息', { exact: true }).click();
    await expect(windowOf(page).locator('.msg-pin-bar')).toContainText(text, SETTLE);

    await page.getByTitle('置顶', { exact: true }).click();
    const pinned = panel(page, '置顶消息');
    // The demo group already has one pin.
    await expect(pinned.locator('.msg-group-title')).toHaveText('置顶消息（2）');
    const item = pinned.locator('.msg-pinned-item').filter({ hasText: text });
    await expect(item.locator('.msg-pinned-name')).toHaveText('浩然（前端）');
    await item.click();
    await expect(pinned).toHaveCount(0);
    await expect(rowWith(page, text)).toHaveClass(/jump-flash/);

    await windowOf(page).locator('.msg-pin-bar').click();
    const items = pinned.locator('.msg-pinned-item');
    await expect(items).toHaveCount(2);
    await item.hover();
    await item.getByRole('button', { name: '取消置顶' }).click();
    await expect(pinned.locator('.msg-group-title')).toHaveText('置顶消息（1）', SETTLE);
    await expect(item).toHaveCount(0);
    await items.first().hover();
    await items.first().getByRole('button', { name: '取消置顶' }).click();
    await expect(pinned.getByText('暂无置顶消息')).toBeVisible(SETTLE);
    await expect(pinned.locator('.msg-group-title')).toHaveText('置顶消息');
    await expect(windowOf(page).locator('.msg-pin-bar')).toHaveCount(0);
    // The panel stays open after an unpin; Escape closes it.
    await page.keyboard.press('Escape');
    await expect(pinned).toHaveCount(0);
  });

  test('the group name opens 群设置 and leaves it open on another click', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, 'c_team').click();
    const name = windowOf(page).getByTitle('群聊设置');
    const settings = panel(page, '群设置');
    await name.click();
    await expect(settings).toBeVisible();
    await name.click();
    await expect(settings).toBeVisible();
    await expect(page.getByTitle('设置', { exact: true })).toHaveAttribute('aria-pressed', 'true');
  });

  test('搜索记录 finds hits page by page, marks them and jumps to an older one', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    const chen = await sessionOf(control, CHEN);
    const tag = `周报${Date.now() % 100000}`;
    for (let index = 1; index <= 25; index += 1) {
      await rest(servers.devserver.messagingUrl, chen, 'POST', '/api/conversations/c_lin_chen/messages', {
        type: 'text',
        text: `第 ${index} 份${tag}`,
      });
    }
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, 'c_lin_chen').click();
    await expect(rowWith(page, `第 25 份${tag}`)).toBeVisible(SETTLE);

    await page.getByTitle('搜索记录').click();
    const search = panel(page, '搜索聊天记录');
    const input = search.getByPlaceholder('搜索聊天记录');
    await expect(input).toBeFocused();
    await expect(search.getByText('输入关键词搜索聊天记录')).toBeVisible();
    await input.pressSequentially(tag, { delay: 20 });
    const hits = search.locator('.msg-search-item');
    await expect(hits).toHaveCount(20, SETTLE);
    await expect(hits.first().locator('mark.msg-search-hl')).toHaveText(tag);
    await search.getByRole('button', { name: '加载更多' }).click();
    await expect(hits).toHaveCount(25, SETTLE);
    await expect(search.getByRole('button', { name: /加载/ })).toHaveCount(0);

    // The oldest hit is the first of the 25; choosing it brings it into view, the panel stays.
    const oldest = hits.filter({ hasText: `第 1 份${tag}` });
    await oldest.click();
    await expect(rowWith(page, `第 1 份${tag}`)).toHaveClass(/jump-flash/, SETTLE);
    await expect(search).toBeVisible();

    await input.fill('没有这样的话');
    await expect(search.getByText('未找到相关消息')).toBeVisible(SETTLE);
  });

  test('聊天设置 of a friend: remark, pin and mute shown in the list, blacklist on and off', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    const lin = await sessionOf(control, LIN);
    await openSignedIn(page, openApp, control, lin);
    await row(page, 'c_lin_chen').click();
    await page.getByTitle('设置', { exact: true }).click();
    const settings = panel(page, '聊天设置');
    // The demo gives 陈浩然 a remark.
    await expect(settings.locator('.msg-fs-hero-name')).toHaveText('浩然（前端）');
    await expect(settings.locator('.msg-fs-hero-realname')).toHaveText('原名：陈浩然');
    await expect(settings.locator('.msg-fs-info-label')).toHaveText(['部门', '职位', '邮箱', '手机', '城市']);
    await expect(settings.locator('.msg-fs-remark')).toHaveText('浩然（前端）');

    await settings.getByRole('button', { name: '编辑备注' }).click();
    const remark = settings.getByPlaceholder('备注名，回车保存，空=清除');
    await remark.fill('  浩然哥 ');
    await remark.press('Enter');
    await expect(settings.locator('.msg-fs-remark')).toHaveText('浩然哥', SETTLE);
    await expect(row(page, 'c_lin_chen')).toContainText('浩然哥');
    // The remark shows before the server has it: its save must have left and been answered.
    await settled(page);
    const friends = await getJson<{ friends: Array<{ id: string; remark?: string | null }> }>(
      servers.devserver.messagingUrl,
      lin,
      '/api/friends',
    );
    expect(friends.friends.find((friend) => friend.id === CHEN)?.remark).toBe('浩然哥');
    // Escape ends an edit without saving and leaves the panel open.
    await settings.getByRole('button', { name: '编辑备注' }).click();
    await remark.fill('不要这个');
    await remark.press('Escape');
    await expect(settings.locator('.msg-fs-remark')).toHaveText('浩然哥');
    // An emptied field removes the remark: the user's own name is shown again.
    await settings.getByRole('button', { name: '编辑备注' }).click();
    await remark.fill('');
    await remark.press('Enter');
    await expect(settings.locator('.msg-fs-remark')).toHaveText('未设置', SETTLE);
    await expect(settings.locator('.msg-fs-hero-name')).toHaveText('陈浩然');
    await expect(settings.locator('.msg-fs-hero-realname')).toHaveCount(0);

    await settings.getByRole('switch', { name: '置顶聊天' }).click();
    await expect(settings.getByRole('switch', { name: '置顶聊天' })).toHaveAttribute('aria-checked', 'true');
    await expect(row(page, 'c_lin_chen')).toHaveClass(/pinned/, SETTLE);
    await settings.getByRole('switch', { name: '消息免打扰' }).click();
    await expect(row(page, 'c_lin_chen').locator('.msg-chat-mute')).toBeVisible(SETTLE);

    const blacklist = settings.getByRole('switch', { name: '加入黑名单' });
    await blacklist.click();
    const confirm = page.getByRole('dialog', { name: '加入黑名单' });
    await expect(confirm).toContainText('不会解除好友关系。');
    await confirm.getByRole('button', { name: '加入黑名单' }).click();
    await expect(confirm).toHaveCount(0, SETTLE);
    await expect(blacklist).toHaveAttribute('aria-checked', 'true');
    const blocked = () =>
      getJson<{ users: Array<{ id: string }> }>(servers.devserver.messagingUrl, lin, '/api/blocks').then((reply) =>
        reply.users.map((user) => user.id),
      );
    await expect.poll(blocked).toEqual([CHEN]);
    await blacklist.click();
    await expect(page.getByRole('dialog', { name: '加入黑名单' })).toHaveCount(0);
    await expect(blacklist).toHaveAttribute('aria-checked', 'false', SETTLE);
    await expect.poll(blocked).toEqual([]);
  });

  test('删除好友 closes the panel and leaves a chat that cannot be written to', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, 'c_lin_zhou').click();
    await page.getByTitle('设置', { exact: true }).click();
    const settings = panel(page, '聊天设置');
    await settings.getByRole('button', { name: '删除好友' }).click();
    const confirm = page.getByRole('dialog', { name: '删除好友' });
    await expect(confirm).toContainText('确定将「周梦琪」从好友列表中删除吗？聊天记录会保留，重新加为好友即可恢复。');
    await confirm.getByRole('button', { name: '删除', exact: true }).click();
    await expect(confirm).toHaveCount(0, SETTLE);
    await expect(settings).toHaveCount(0);
    await expect(windowOf(page).locator('.msg-input-blocked')).toHaveText('你们已不是好友，无法发送消息');

    await page.getByTitle('设置', { exact: true }).click();
    await expect(settings.locator('.msg-fs-hero-name')).toHaveText('周梦琪');
    await expect(settings.getByText('备注', { exact: true })).toHaveCount(0);
    await expect(settings.getByRole('button', { name: '删除好友' })).toHaveCount(0);
  });
});

test.describe('notifications and the unread mark inside the host', () => {
  test.describe.configure({ timeout: 90_000 });

  /** The stand-in host grants notifications; the page's focus is set by the test. */
  async function grantingHost(page: Page): Promise<FakeHost> {
    const host = await installFakeHost(page);
    await page.addInitScript(() => {
      const bridge = (window as unknown as { __NUVIK_HOST__: { invoke(cmd: string, args?: unknown): Promise<unknown> } })
        .__NUVIK_HOST__;
      const forward = bridge.invoke;
      bridge.invoke = async (cmd, args) => {
        const value = await forward(cmd, args);
        return cmd === 'plugin:notification|is_permission_granted' ? true : value;
      };
      let focused = true;
      (window as unknown as { __setFocused(value: boolean): void }).__setFocused = (value) => {
        focused = value;
      };
      document.hasFocus = () => focused;
    });
    return host;
  }

  const setFocused = (page: Page, focused: boolean) =>
    page.evaluate((value) => (window as unknown as { __setFocused(value: boolean): void }).__setFocused(value), focused);

  const notifications = (host: FakeHost) =>
    host.calls
      .filter((call) => call.cmd === 'plugin:notification|notify')
      .map((call) => call.args.options as { title: string; body: string; tag?: string });
  const badges = (host: FakeHost) =>
    host.calls.filter((call) => call.cmd === 'set_unread_badge').map((call) => call.args.count as number);

  test('a new message notifies only while the window is in the background; own, muted and blocked ones never', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    const host = await grantingHost(page);
    const base = servers.devserver.messagingUrl;
    const lin = await sessionOf(control, LIN);
    const chen = await sessionOf(control, CHEN);
    const zhou = await sessionOf(control, 'u_zhou');
    await openSignedIn(page, openApp, control, lin);
    await expect.poll(() => host.calls.some((call) => call.cmd === 'plugin:notification|is_permission_granted')).toBe(true);

    const send = (token: string, convId: string, text: string) =>
      rest(base, token, 'POST', `/api/conversations/${convId}/messages`, { type: 'text', text });
    await send(chen, 'c_lin_chen', '前台时不提醒');
    await expect(row(page, 'c_lin_chen')).toContainText('前台时不提醒', SETTLE);

    // Blocking goes through the settings panel, so the page's block list knows it.
    const blacklist = async (on: boolean) => {
      await row(page, 'c_lin_zhou').click();
      await page.getByTitle('设置', { exact: true }).click();
      const toggle = panel(page, '聊天设置').getByRole('switch', { name: '加入黑名单' });
      await toggle.click();
      if (on) await page.getByRole('dialog', { name: '加入黑名单' }).getByRole('button', { name: '加入黑名单' }).click();
      await expect(toggle).toHaveAttribute('aria-checked', String(on), SETTLE);
      // The switch turns before the server answers; until then the confirmation stays on top
      // and takes the Escape meant for the panel.
      await settled(page);
      await page.keyboard.press('Escape');
      await expect(panel(page, '聊天设置')).toHaveCount(0);
    };
    await blacklist(true);

    await setFocused(page, false);
    await send(lin, 'c_lin_chen', '我在另一台设备上发的');
    // A blocked user cannot write to me alone, but still speaks in a shared group.
    await send(zhou, 'c_team', '被拉黑的人在群里发的');
    await expect(row(page, 'c_team')).toContainText('被拉黑的人在群里发的', SETTLE);

    await setFocused(page, true);
    await blacklist(false);
    await row(page, 'c_lin_chen').click();
    await setFocused(page, false);
    await send(zhou, 'c_team', '群里的新消息');
    // The open conversation notifies too while the window is in the background.
    await send(chen, 'c_lin_chen', '后台时提醒');
    await expect.poll(() => notifications(host), SETTLE).toEqual([
      { title: '产品小分队', body: '周梦琪：群里的新消息', tag: 'c_team' },
      { title: '浩然（前端）', body: '后台时提醒', tag: 'c_lin_chen' },
    ]);

    await setFocused(page, true);
    await row(page, 'c_team').click({ button: 'right' });
    // The server must hold the mute before the next message: a live event sent earlier carries
    // the conversation as the server had it, unmuted.
    const muted = page.waitForResponse(
      (response) => response.request().method() === 'PUT' && response.url().endsWith('/api/conversations/c_team/mute'),
    );
    await page.locator('.ctx-menu').getByText('消息免打扰', { exact: true }).click();
    expect((await muted).ok()).toBe(true);
    await expect(row(page, 'c_team').locator('.msg-chat-mute')).toBeVisible(SETTLE);
    await setFocused(page, false);
    await send(chen, 'c_team', '免打扰的群');
    await send(chen, 'c_lin_chen', '最后一条');
    await expect.poll(() => notifications(host).map((shown) => shown.body), SETTLE).toContain('最后一条');
    expect(notifications(host).filter((shown) => shown.body.includes('免打扰的群'))).toEqual([]);
    expect(host.calls.filter((call) => call.cmd === 'plugin:notification|request_permission')).toHaveLength(0);
  });

  test('the unread mark follows the total, muted conversations included, and is cleared on reading and sign-out', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    const host = await installFakeHost(page);
    const lin = await sessionOf(control, LIN);
    const chen = await sessionOf(control, CHEN);
    await openSignedIn(page, openApp, control, lin);
    // The first call clears a mark left from before; the loaded lists then bring the total.
    await expect.poll(() => badges(host).length, SETTLE).toBeGreaterThan(1);
    // Every list has loaded, so the last mark is the whole total.
    await settled(page);
    const total = badges(host).at(-1) ?? 0;
    expect(badges(host)[0]).toBe(0);
    expect(total).toBeGreaterThan(0);

    await rest(servers.devserver.messagingUrl, lin, 'PUT', '/api/conversations/c_lin_chen/mute');
    await rest(servers.devserver.messagingUrl, chen, 'POST', '/api/conversations/c_lin_chen/messages', {
      type: 'text',
      text: '免打扰也算未读',
    });
    await expect.poll(() => badges(host).at(-1), SETTLE).toBe(total + 1);

    for (const id of ['c_lin_zhou', 'c_team', 'c_lin_chen']) await row(page, id).click();
    await expect.poll(() => badges(host).at(-1), SETTLE).toBe(0);
    const beforeSignOut = badges(host).length;

    await signOutThroughMenu(page);
    await expectLoginPage(page);
    await expect.poll(() => badges(host).slice(beforeSignOut)).toEqual([0]);
  });
});
