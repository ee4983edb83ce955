import type { Page } from '@playwright/test';
import { expect, test } from '../harness/fixtures';
import { CHEN, LIN, openSignedIn, row, sessionOf, SETTLE } from './messenger-steps';
import { dialogNamed, openAddMenuItem, windowOf, ZHOU } from './contact-steps';

// The messenger's "添加" menu dialogs against the devserver: finding and adding friends,
// starting a group chat, and joining a group by code or by name.

/** A group chat made by a user through the messaging server; its id and join code. */
async function createGroupAs(baseUrl: string, token: string, name: string, memberIds: string[]) {
  const reply = await fetch(`${baseUrl}/api/conversations/group`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ name, memberIds }),
  });
  expect(reply.ok, `create group: ${reply.status}`).toBe(true);
  const { conversation } = (await reply.json()) as { conversation: { id: string; joinCode: string } };
  return conversation;
}

const userRow = (dialog: ReturnType<typeof dialogNamed>, userId: string) => dialog.locator(`[data-user-id="${userId}"]`);

async function searchUser(page: Page, text: string) {
  const dialog = dialogNamed(page, '添加好友');
  await dialog.getByPlaceholder('输入用户名或邮箱，回车搜索').fill(text);
  await dialog.getByPlaceholder('输入用户名或邮箱，回车搜索').press('Enter');
  await expect(dialog.getByRole('button', { name: '搜索', exact: true })).toBeVisible(SETTLE);
}

test.describe('contact and group dialogs', () => {
  test.describe.configure({ timeout: 180_000 });

  test.beforeEach(async ({ control }) => {
    await control('POST', 'reset');
  });

  test('add friend: myself, a friend, and a request to me accepted in the row', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, ZHOU));
    await openAddMenuItem(page, '添加好友');
    const dialog = dialogNamed(page, '添加好友');
    await expect(dialog).toContainText('按 用户名 / 邮箱 精确查找用户');
    await expect(dialog.getByPlaceholder('输入用户名或邮箱，回车搜索')).toBeFocused();

    await searchUser(page, 'zhoumengqi');
    await expect(userRow(dialog, ZHOU)).toContainText('这是你自己');
    await expect(userRow(dialog, ZHOU).getByRole('button')).toHaveCount(0);

    await searchUser(page, 'lin.xiaoyu@example.com');
    await expect(userRow(dialog, LIN)).toContainText('已是好友');

    // 陈浩然 asked 周梦琪 to be friends in the demo data.
    await searchUser(page, 'chenhaoran');
    const chen = userRow(dialog, CHEN);
    await expect(chen).toContainText('@ChenHaoran · chen.haoran@example.com');
    await chen.getByRole('button', { name: '同意' }).click();
    await expect(chen).toContainText('已是好友', SETTLE);
    await expect(chen.getByRole('button')).toHaveCount(0);

    await searchUser(page, 'nobody-here');
    await expect(dialog).toContainText('未找到匹配的用户');

    // Every opening starts over.
    await dialog.getByRole('button', { name: '关闭' }).click();
    await expect(dialog).toHaveCount(0);
    await openAddMenuItem(page, '添加好友');
    await expect(dialogNamed(page, '添加好友').getByPlaceholder('输入用户名或邮箱，回车搜索')).toHaveValue('');
    await expect(dialogNamed(page, '添加好友')).toContainText('按 用户名 / 邮箱 精确查找用户');
  });

  test('create group: the chosen friends make a group chat that opens at once', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openAddMenuItem(page, '发起群聊');
    const dialog = dialogNamed(page, '发起群聊');
    const create = dialog.getByRole('button', { name: '创建', exact: true });
    await expect(dialog).toContainText('已选 0 人');
    await expect(create).toBeDisabled();

    const name = `周末出游 ${Date.now() % 100000}`;
    await dialog.getByLabel('群名称').fill(name);
    await dialog.getByRole('button', { name: '周梦琪' }).click();
    await dialog.getByRole('button', { name: '浩然（前端）' }).click();
    await expect(dialog).toContainText('已选 2 人');
    await create.click();
    await expect(dialog).toHaveCount(0, SETTLE);

    await expect(windowOf(page)).toContainText(name, SETTLE);
    await expect(page.locator('.msg-chat-item', { hasText: name })).toHaveCount(1);
  });

  test('join dialog: a code needs exactly nine digits; a keyword of two characters searches', async ({
    page,
    openApp,
    control,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, 'c_lin_zhou').click();
    await openAddMenuItem(page, '加入群聊');
    const dialog = dialogNamed(page, '加入群聊');
    const field = dialog.getByPlaceholder('输入 9 位群码，或群名关键词搜索');
    const join = dialog.getByRole('button', { name: '加入', exact: true });
    await expect(field).toBeFocused();

    for (const [code, enabled] of [
      ['12345678', false],
      ['123456789', true],
      ['1234567890', false],
    ] as const) {
      await field.fill(code);
      if (enabled) await expect(join).toBeEnabled();
      else await expect(join).toBeDisabled();
    }

    await field.fill('产');
    await expect(join).toHaveCount(0);
    await expect(dialog).toContainText('输入至少 2 个字搜索群聊');

    await field.fill('没有这个群');
    await expect(dialog).toContainText('未找到相关群聊', SETTLE);

    // 产品小分队 can be found by name; joining a group I am in opens it.
    await field.fill('小分队');
    const hit = dialog.getByRole('button', { name: /产品小分队/ });
    await expect(hit).toContainText('3 人', SETTLE);
    await hit.click();
    await expect(dialog).toHaveCount(0, SETTLE);
    await expect(row(page, 'c_team')).toHaveClass(/active/, SETTLE);
  });

  test('a join that needs approval shows "已发送申请" and leaves the group unjoined', async ({
    page,
    openApp,
    control,
    servers,
  }) => {
    // 陈浩然 owns the group; 周梦琪 is a friend of no manager, so her join waits for approval.
    const group = await createGroupAs(servers.devserver.messagingUrl, await sessionOf(control, CHEN), '前端读书会', [LIN]);
    await openSignedIn(page, openApp, control, await sessionOf(control, ZHOU));
    await openAddMenuItem(page, '加入群聊');
    const dialog = dialogNamed(page, '加入群聊');
    await dialog.getByPlaceholder('输入 9 位群码，或群名关键词搜索').fill(group.joinCode);
    await dialog.getByPlaceholder('附言（可选，管理员审批时可见）').fill('我是设计组的周梦琪');
    await dialog.getByRole('button', { name: '加入', exact: true }).click();

    await expect(dialog).toContainText('已发送申请', SETTLE);
    await expect(dialog).toContainText('等待群主或管理员确认后即可加入');
    await dialog.getByRole('button', { name: '知道了' }).click();
    await expect(dialog).toHaveCount(0);
    await expect(row(page, group.id)).toHaveCount(0);

    const chenToken = await sessionOf(control, CHEN);
    const reply = await fetch(`${servers.devserver.messagingUrl}/api/conversations/${group.id}/join-requests`, {
      headers: { authorization: `Bearer ${chenToken}` },
    });
    const { requests } = (await reply.json()) as { requests: Array<{ message?: string }> };
    expect(requests.map((request) => request.message)).toEqual(['我是设计组的周梦琪']);
  });
});
