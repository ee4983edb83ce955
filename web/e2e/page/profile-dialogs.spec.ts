import { randomUUID } from 'node:crypto';
import type { Page } from '@playwright/test';
import { installFakeHost } from '../harness/fakeHost';
import { expect, test } from '../harness/fixtures';
import { DEMO, expectSignedIn, signInThroughForm } from './account-steps';
import { CHEN, LIN, openSignedIn, rest, row, sessionOf, SETTLE } from './messenger-steps';

// The profile dialogs and the QR business card in the real shell against the devserver.

const ZHOU = 'u_zhou';

const dialog = (page: Page, title: string) => page.getByRole('dialog', { name: title });

async function openAccountItem(page: Page, name: string, label: string) {
  await page.getByRole('button', { name: `${name}（在线）` }).click();
  await page.getByRole('menu', { name: '账号' }).getByText(label, { exact: true }).click();
  await expect(dialog(page, label)).toBeVisible();
}

async function meOf(baseUrl: string, token: string): Promise<{ name: string; signature?: string }> {
  const response = await fetch(`${baseUrl}/api/me`, { headers: { authorization: `Bearer ${token}` } });
  return ((await response.json()) as { user: { name: string; signature?: string } }).user;
}

test.describe('profile dialogs', () => {
  test.describe.configure({ timeout: 90_000 });

  test('a new nickname shows at once and reaches the other user live; a signature is set and cleared', async ({
    page,
    openApp,
    openAppInNewContext,
    control,
    servers,
  }) => {
    const linToken = await sessionOf(control, LIN);
    await openSignedIn(page, openApp, control, linToken);
    const chen = await openAppInNewContext();
    await openSignedIn(chen, async () => chen.reload().then(() => chen), control, await sessionOf(control, CHEN));
    await expect(row(chen, 'c_lin_chen')).toContainText(DEMO.name);

    await openAccountItem(page, DEMO.name, '修改昵称');
    const nickname = dialog(page, '修改昵称');
    const field = nickname.getByPlaceholder('输入新昵称');
    await expect(field).toHaveValue(DEMO.name);
    await expect(field).toBeFocused();
    await field.fill('   ');
    await expect(nickname.getByRole('button', { name: '保存' })).toBeDisabled();
    await field.fill('晓雨 Lin');
    await expect(nickname.getByText('6/30')).toBeVisible();
    await field.press('Enter');
    await expect(nickname).toHaveCount(0, SETTLE);
    await expect(page.getByRole('button', { name: '晓雨 Lin（在线）' })).toBeVisible(SETTLE);
    await expect(row(chen, 'c_lin_chen')).toContainText('晓雨 Lin', SETTLE);
    expect((await meOf(servers.devserver.messagingUrl, linToken)).name).toBe('晓雨 Lin');

    await page.getByRole('button', { name: '晓雨 Lin（在线）' }).click();
    await page.getByRole('menu', { name: '账号' }).getByTitle('编辑个性签名').click();
    const signature = dialog(page, '个性签名');
    await signature.getByPlaceholder('写一句话介绍自己').fill('专注桌面客户端');
    await signature.getByRole('button', { name: '保存' }).click();
    await expect(signature).toHaveCount(0, SETTLE);
    await expect.poll(async () => (await meOf(servers.devserver.messagingUrl, linToken)).signature).toBe('专注桌面客户端');

    await page.getByRole('button', { name: '晓雨 Lin（在线）' }).click();
    await page.getByRole('menu', { name: '账号' }).getByTitle('编辑个性签名').click();
    await expect(signature.getByPlaceholder('写一句话介绍自己')).toHaveValue('专注桌面客户端');
    await signature.getByPlaceholder('写一句话介绍自己').fill('');
    await signature.getByRole('button', { name: '保存' }).click();
    await expect(signature).toHaveCount(0, SETTLE);
    await expect.poll(async () => (await meOf(servers.devserver.messagingUrl, linToken)).signature ?? '').toBe('');
  });

  test('the blocklist lists a user blocked elsewhere and lets them back in', async ({ page, openApp, control, servers }) => {
    const linToken = await sessionOf(control, LIN);
    await rest(servers.devserver.messagingUrl, linToken, 'PUT', `/api/blocks/${CHEN}`);
    await openSignedIn(page, openApp, control, linToken);

    await openAccountItem(page, DEMO.name, '黑名单管理');
    const blocklist = dialog(page, '黑名单管理');
    const chenRow = blocklist.locator(`.afd-row[data-user-id="${CHEN}"]`);
    // The row shows the name as the store knows it, my remark first.
    await expect(chenRow).toContainText('浩然（前端）', SETTLE);
    await chenRow.getByRole('button', { name: '移出' }).click();
    await expect(blocklist.getByText('黑名单为空')).toBeVisible(SETTLE);
    await expect
      .poll(async () => {
        const response = await fetch(`${servers.devserver.messagingUrl}/api/blocks`, { headers: { authorization: `Bearer ${linToken}` } });
        return ((await response.json()) as { users: unknown[] }).users.length;
      })
      .toBe(0);
  });

  test('the profile opens from the chat header and "发消息" returns to the chat', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, 'c_lin_chen').click();
    await page.locator('.msg-window .msg-win-name-btn').click();
    const profile = dialog(page, '个人资料');
    await expect(profile.locator('.upd-name')).toHaveText('陈浩然', SETTLE);
    await expect(profile.getByText('@ChenHaoran')).toBeVisible();
    await profile.getByRole('button', { name: '发消息' }).click();
    await expect(profile).toHaveCount(0, SETTLE);
    await expect(row(page, 'c_lin_chen')).toHaveClass(/active/);
  });

  test('a card message opens its user’s profile, where "加好友" and then "发消息" work', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    // Chen asked Zhou to be friends in the seed, so Zhou's request is accepted at once.
    const linToken = await sessionOf(control, LIN);
    await rest(servers.devserver.messagingUrl, linToken, 'POST', '/api/conversations/c_lin_zhou/messages', {
      type: 'card',
      cardUserId: CHEN,
      clientId: randomUUID(),
    });
    await openSignedIn(page, openApp, control, await sessionOf(control, ZHOU));
    await row(page, 'c_lin_zhou').click();
    const bubble = page.locator('.msg-window .ccb-card').last();
    await expect(bubble).toContainText('陈浩然', SETTLE);
    await expect(bubble).toContainText('个人名片');
    await bubble.click();

    const profile = dialog(page, '个人资料');
    await expect(profile.locator('.upd-name')).toHaveText('陈浩然', SETTLE);
    await profile.getByRole('button', { name: '加好友' }).click();
    const sendMessage = profile.getByRole('button', { name: '发消息' });
    await expect(sendMessage).toBeVisible(SETTLE);
    await sendMessage.click();
    await expect(profile).toHaveCount(0, SETTLE);
    await expect(page.locator('.msg-chat-item.active')).toContainText('陈浩然', SETTLE);
  });
});

test.describe('QR business card', () => {
  test.describe.configure({ timeout: 90_000 });

  test('the chosen layout and style are kept, and "保存图片" writes the picture where the save dialog says', async ({
    page,
    openApp,
  }) => {
    const host = await installFakeHost(page);
    // The save dialog answers with the path the test sets; every call still reaches the fake host's record.
    await page.addInitScript(() => {
      const bridge = (window as unknown as { __NUVIK_HOST__: { invoke(cmd: string, args?: unknown): Promise<unknown> } })
        .__NUVIK_HOST__;
      const forward = bridge.invoke.bind(bridge);
      bridge.invoke = async (cmd, args) => {
        const value = await forward(cmd, args);
        if (cmd !== 'plugin:dialog|save') return value;
        return (window as unknown as { __savePath?: string | null }).__savePath ?? null;
      };
    });
    await openApp();
    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectSignedIn(page);

    await openAccountItem(page, DEMO.name, '我的二维码');
    const qr = dialog(page, '我的二维码');
    const card = qr.locator('.qrc-card');
    await expect(card).toHaveAttribute('data-layout', 'centered');
    await expect(card).toHaveAttribute('data-style', 'classic');
    // One spelling of the user name, the handle's, on the card as in the account menu.
    await expect(card).toContainText('扫一扫上面的二维码，或搜索用户名「@LinXiaoyu」添加我为好友');
    await expect(card).not.toContainText('@linxiaoyu');
    await expect(card.locator('canvas')).toHaveCount(1);
    await expect
      .poll(() => host.calls.filter((call) => call.cmd === 'fetch_avatar').map((call) => String(call.args.url)))
      .toEqual([expect.stringMatching(/\/api\/avatar\/u_lin\?size=256$/)]);

    await qr.getByRole('button', { name: '色带' }).click();
    await qr.getByRole('group', { name: '二维码样式' }).getByRole('button', { name: '暗夜' }).click();
    await expect(card).toHaveAttribute('data-layout', 'band');
    await expect(card).toHaveAttribute('data-style', 'night');
    await expect(card.locator('.qrc-head')).toHaveCSS('background-color', 'rgb(38, 40, 45)');
    await qr.getByRole('button', { name: '关闭' }).click();
    await expect(qr).toHaveCount(0);

    await page.reload();
    await expectSignedIn(page);
    await openAccountItem(page, DEMO.name, '我的二维码');
    await expect(card).toHaveAttribute('data-layout', 'band');
    await expect(qr.getByRole('button', { name: '暗夜' })).toHaveAttribute('aria-pressed', 'true');

    // Cancelling the save dialog writes nothing.
    host.clearCalls();
    await qr.getByRole('button', { name: '保存图片' }).click();
    await expect.poll(() => host.calls.some((call) => call.cmd === 'plugin:dialog|save')).toBe(true);
    await expect(qr.getByRole('button', { name: '保存图片' })).toBeEnabled();
    expect(host.calls.some((call) => call.cmd === 'save_file')).toBe(false);

    await page.evaluate(() => {
      (window as unknown as { __savePath: string }).__savePath = '/home/lin/名片.png';
    });
    host.clearCalls();
    await qr.getByRole('button', { name: '保存图片' }).click();
    await expect.poll(() => host.calls.map((call) => call.cmd).filter((cmd) => cmd === 'plugin:dialog|save' || cmd === 'save_file'), SETTLE).toEqual([
      'plugin:dialog|save',
      'save_file',
    ]);
    const [saveDialog, saveFile] = host.calls.filter((call) => call.cmd === 'plugin:dialog|save' || call.cmd === 'save_file');
    expect(saveDialog?.args).toEqual({
      options: { defaultPath: '纽维名片-林晓雨.png', filters: [{ name: 'PNG 图片', extensions: ['png'] }] },
    });
    expect(saveFile?.args.path).toBe('/home/lin/名片.png');
    const bytes = saveFile?.args.bytes as number[];
    expect(bytes.slice(0, 8)).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
    await expect(qr.getByRole('button', { name: '保存图片' })).toBeEnabled();
  });
});
