import type { Page } from '@playwright/test';
import { expect, test, type AppFixtures } from '../harness/fixtures';
import { CHEN, LIN, openSignedIn, row, sessionOf, SETTLE, socketOpened, type Control } from './messenger-steps';

// The group settings panel between two users, each in a browser context of its own: what a
// manager changes there reaches the other member through the devserver's live events.

const TEAM = 'c_team';
const ZHOU = 'u_zhou';

type Fixtures = Pick<AppFixtures, 'openApp' | 'openAppInNewContext' | 'control'> & { page: Page };

const panelOf = (page: Page) => page.getByRole('dialog', { name: '群设置' });
const memberRow = (page: Page, userId: string) => panelOf(page).locator(`.msg-group-member[data-member-id="${userId}"]`);

/** A second user opened in a browser context of its own, signed in with a session token. */
async function openSecond(openAppInNewContext: AppFixtures['openAppInNewContext'], control: Control, token: string) {
  const page = await openAppInNewContext();
  await page.evaluate((bearer) => {
    sessionStorage.setItem('nv_bearer_token', bearer);
    sessionStorage.setItem('nv_session_active', '1');
  }, token);
  await page.reload();
  await expect(row(page, TEAM)).toBeVisible(SETTLE);
  await expect.poll(() => socketOpened(control, token), SETTLE).toBe(true);
  return page;
}

async function openSettings(page: Page, convId: string) {
  await row(page, convId).click();
  await page.locator('.msg-window').getByTitle('群聊设置').click();
  await expect(panelOf(page).locator('.msg-group-member').first()).toBeVisible(SETTLE);
}

async function memberMenu(page: Page, userId: string, item: string) {
  const member = memberRow(page, userId);
  await member.hover();
  await member.getByTitle('成员操作').click();
  await page.getByRole('menuitem', { name: item, exact: true }).click();
}

async function signInPair({ page, openApp, openAppInNewContext, control }: Fixtures, first: string, second: string) {
  const [firstToken, secondToken] = await Promise.all([sessionOf(control, first), sessionOf(control, second)]);
  await openSignedIn(page, openApp, control, firstToken);
  const other = await openSecond(openAppInNewContext, control, secondToken);
  return { first: page, second: other, firstToken, secondToken };
}

async function rest<T>(baseUrl: string, token: string, method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(baseUrl + path, {
    method,
    headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(response.ok, `${method} ${path}: ${response.status}`).toBe(true);
  return (await response.json()) as T;
}

interface CreatedGroup {
  conversation: { id: string; joinCode: string };
}

test.describe('group settings panel', () => {
  test.describe.configure({ timeout: 150_000 });

  test('the owner renames, announces, mutes and promotes; the member sees each', async ({ page, openApp, openAppInNewContext, control }) => {
    const { first: lin, second: chen } = await signInPair({ page, openApp, openAppInNewContext, control }, LIN, CHEN);
    await Promise.all([openSettings(lin, TEAM), openSettings(chen, TEAM)]);

    // A member reads; only the owner's panel has the manager's switches.
    await expect(panelOf(chen).getByRole('switch', { name: '全员禁言' })).toHaveCount(0);
    await expect(panelOf(lin).getByRole('switch', { name: '全员禁言' })).toBeVisible();

    await panelOf(lin).getByTitle('点击修改群名').click();
    const nameInput = panelOf(lin).getByRole('textbox', { name: '群名称' });
    await nameInput.fill('桌面客户端小组');
    await nameInput.press('Enter');
    await expect(panelOf(chen).locator('.msg-group-name')).toHaveText('桌面客户端小组', SETTLE);
    await expect(chen.locator('.msg-win-name')).toHaveText('桌面客户端小组');

    await panelOf(lin).getByRole('button', { name: '编辑' }).click();
    await panelOf(lin).getByRole('textbox', { name: '群公告' }).fill('测试版改到下周一发布。');
    await panelOf(lin).getByRole('button', { name: '保存' }).click();
    await expect(panelOf(chen).locator('.msg-group-ann-text')).toHaveText('测试版改到下周一发布。', SETTLE);

    await memberMenu(lin, CHEN, '禁言');
    await lin.getByRole('menuitem', { name: '10 分钟' }).click();
    await expect(memberRow(lin, CHEN).getByText('禁言中')).toBeVisible(SETTLE);
    await expect(memberRow(chen, CHEN).getByText('禁言中')).toBeVisible(SETTLE);
    await expect(chen.locator('.msg-input-blocked')).toHaveText('你已被禁言', SETTLE);

    await memberMenu(lin, CHEN, '设为管理员');
    await expect(memberRow(chen, CHEN).locator('.msg-group-admin-badge')).toBeVisible(SETTLE);
    await expect(panelOf(chen).getByRole('switch', { name: '全员禁言' })).toBeVisible(SETTLE);
  });

  test('the owner removes a member and dissolves the group; the member sees both', async ({ page, openApp, openAppInNewContext, control }) => {
    const { first: lin, second: chen } = await signInPair({ page, openApp, openAppInNewContext, control }, LIN, CHEN);
    await Promise.all([openSettings(lin, TEAM), openSettings(chen, TEAM)]);

    await memberMenu(lin, ZHOU, '移出群聊');
    await expect(memberRow(lin, ZHOU)).toHaveCount(0, SETTLE);
    await expect(memberRow(chen, ZHOU)).toHaveCount(0, SETTLE);
    await expect(panelOf(chen).getByText('群成员（2）')).toBeVisible();
    await expect(panelOf(lin).getByText('群成员（2）')).toBeVisible();

    await panelOf(lin).getByRole('button', { name: '解散群聊' }).click();
    await lin.getByRole('alertdialog', { name: '解散群聊' }).getByRole('button', { name: '解散群聊' }).click();
    await expect(panelOf(lin)).toHaveCount(0, SETTLE);
    await expect(row(lin, TEAM)).toHaveCount(0, SETTLE);
    await expect(row(chen, TEAM)).toHaveCount(0, SETTLE);
    await expect(panelOf(chen)).toHaveCount(0);
  });

  test('the owner invites a friend and the member sees the newcomer; the member leaves and the owner sees it', async ({ page, openApp, openAppInNewContext, control, servers }) => {
    const linToken = await sessionOf(control, LIN);
    const { conversation } = await rest<CreatedGroup>(servers.devserver.messagingUrl, linToken, 'POST', '/api/conversations/group', { name: '发布小组', memberIds: [CHEN] });
    const { first: lin, second: chen } = await signInPair({ page, openApp, openAppInNewContext, control }, LIN, CHEN);
    await Promise.all([openSettings(lin, conversation.id), openSettings(chen, conversation.id)]);

    await panelOf(lin).getByRole('button', { name: '邀请好友' }).click();
    await expect(panelOf(lin).locator('.msg-group-title')).toHaveText('邀请好友');
    await panelOf(lin).getByRole('button', { name: /周梦琪/ }).click();
    await panelOf(lin).getByRole('button', { name: '邀请（1）' }).click();
    await expect(panelOf(lin).locator('.msg-group-title')).toHaveText('群设置', SETTLE);
    await expect(memberRow(lin, ZHOU)).toBeVisible(SETTLE);
    await expect(memberRow(chen, ZHOU)).toBeVisible(SETTLE);
    await expect(panelOf(chen).getByText('群成员（3）')).toBeVisible();

    await panelOf(chen).getByRole('button', { name: '退出群聊' }).click();
    const confirm = chen.getByRole('alertdialog', { name: '退出群聊' });
    await expect(confirm).toContainText('退出后将不再接收该群的消息，确定退出吗？');
    await confirm.getByRole('button', { name: '退出群聊' }).click();
    await expect(row(chen, conversation.id)).toHaveCount(0, SETTLE);
    await expect(memberRow(lin, CHEN)).toHaveCount(0, SETTLE);
    await expect(panelOf(lin).getByText('群成员（2）')).toBeVisible();
  });

  test('the owner approves a join request, the member sees the newcomer; ownership passes to the member', async ({ page, openApp, openAppInNewContext, control, servers }) => {
    const base = servers.devserver.messagingUrl;
    const [chenToken, zhouToken] = await Promise.all([sessionOf(control, CHEN), sessionOf(control, ZHOU)]);
    // 周梦琪 is no friend of 陈浩然, the only manager, so her join by code waits for approval.
    const { conversation } = await rest<CreatedGroup>(base, chenToken, 'POST', '/api/conversations/group', { name: '前端评审', memberIds: [LIN] });
    const joined = await rest<{ joined: boolean }>(base, zhouToken, 'POST', '/api/conversations/join-by-code', { code: conversation.joinCode, message: '想旁听评审' });
    expect(joined.joined).toBe(false);

    const { first: chen, second: lin } = await signInPair({ page, openApp, openAppInNewContext, control }, CHEN, LIN);
    await Promise.all([openSettings(chen, conversation.id), openSettings(lin, conversation.id)]);

    const request = panelOf(chen).locator('.msg-group-jr');
    await expect(request).toContainText('周梦琪', SETTLE);
    await expect(request).toContainText('想旁听评审');
    await expect(panelOf(lin).getByText('入群申请')).toHaveCount(0);
    await request.getByTitle('同意').click();
    await expect(request).toHaveCount(0, SETTLE);
    await expect(memberRow(lin, ZHOU)).toBeVisible(SETTLE);

    await memberMenu(chen, LIN, '转让群主');
    const confirm = chen.getByRole('alertdialog', { name: '转让群主' });
    await expect(confirm).toContainText('转让后「林晓雨」将成为群主，你将成为普通成员。确定转让吗？');
    await confirm.getByRole('button', { name: '确认转让' }).click();
    await expect(confirm).toHaveCount(0, SETTLE);
    await expect(memberRow(lin, LIN).locator('.msg-group-owner-badge')).toBeVisible(SETTLE);
    await expect(panelOf(lin).getByRole('button', { name: '解散群聊' })).toBeVisible();
    await expect(panelOf(chen).getByRole('button', { name: '解散群聊' })).toHaveCount(0, SETTLE);
  });

  test('the join-group QR code carries the group number', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openSettings(page, TEAM);
    const code = (await panelOf(page).locator('.msg-group-code-text').textContent()) ?? '';
    expect(code).toMatch(/^\d{9}$/);
    await panelOf(page).getByRole('button', { name: '群二维码' }).click();
    const dialog = page.getByRole('dialog', { name: '群二维码' });
    await expect(dialog.locator('.gqr-qr canvas')).toBeVisible();
    await expect(dialog.locator('.gqr-qr')).toHaveAttribute('data-qr', `tarvonex:join-group:${code}`);
    await expect(dialog.locator('.gqr-code-text')).toHaveText(code);
  });
});
