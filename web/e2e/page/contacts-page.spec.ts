import type { Page } from '@playwright/test';
import { expect, settled, test } from '../harness/fixtures';
import { CHEN, LIN, openSignedIn, rest, sessionOf, SETTLE } from './messenger-steps';

// The contacts module against the devserver: the friends table and drawer, friend requests
// between two users, friend and conversation groups, and the join requests of a group.

const ZHOU = 'u_zhou';

const contacts = (page: Page) => page.locator('.app-pane[data-pane="contacts"]');
const side = (page: Page) => contacts(page).locator('.ct-side');
const drawer = (page: Page) => contacts(page).locator('.ct-drawer');
const title = (page: Page) => contacts(page).locator('.ct-main-title');
const friendRow = (page: Page, id: string) => contacts(page).locator(`.ct-friend-row[data-friend-id="${id}"]`);
const chatRow = (page: Page, id: string) => contacts(page).locator(`.ct-chat-row[data-chat-id="${id}"]`);
const sideEntry = (page: Page, name: string) =>
  side(page).locator('.ct-side-item').filter({ has: page.locator('.ct-side-item-name', { hasText: new RegExp(`^${name}$`) }) });
const sideCount = (page: Page, name: string) => sideEntry(page, name).locator('.ct-side-item-count');
const groupNames = (page: Page, section: string) =>
  side(page).locator('.ct-side-section').filter({ hasText: section }).locator('.ct-group-row .ct-side-item-name');

async function openContacts(page: Page) {
  await page.locator('nav.nav-rail').getByRole('button', { name: '通讯录' }).click();
  await expect(contacts(page)).toBeVisible();
}

/** Types a name into the section's open creation field (opening it first unless told it is open). */
async function createGroupInSection(page: Page, section: string, name: string, fieldOpen = false) {
  const sectionBox = side(page).locator('.ct-side-section').filter({ hasText: section });
  if (!fieldOpen) await sectionBox.getByRole('button', { name: '新建分组' }).click();
  const field = sectionBox.getByPlaceholder('分组名，回车创建，Esc 取消');
  await field.fill(name);
  await field.press('Enter');
  await expect(field).toHaveCount(0, SETTLE);
}

test.describe('contacts page', () => {
  // Two signed-in pages and their reloads take long on a busy machine.
  test.describe.configure({ timeout: 180_000 });

  test('friends table, drawer, and sending a message from the drawer', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openContacts(page);
    await expect(title(page)).toHaveText('我的好友');
    await expect(contacts(page).locator('.ct-main-count')).toHaveText('共 2 人');
    await expect(friendRow(page, CHEN)).toContainText('浩然（前端）');
    await expect(friendRow(page, ZHOU)).toContainText('周梦琪');

    await friendRow(page, CHEN).click();
    await expect(drawer(page)).toHaveClass(/is-open/);
    await expect(drawer(page)).toContainText('原名：陈浩然');
    await expect(friendRow(page, CHEN)).toHaveClass(/is-selected/);
    await expect(drawer(page).locator('.ct-tag-check', { hasText: '同事' }).locator('input')).toBeChecked();

    await drawer(page).getByRole('button', { name: '发消息' }).click();
    await expect(page.locator('.app-pane[data-pane="messenger"]')).toBeVisible(SETTLE);
    await expect(page.locator('.msg-chat-item[data-chat-id="c_lin_chen"]')).toHaveClass(/active/, SETTLE);
    await openContacts(page);
    await expect(drawer(page)).not.toHaveClass(/is-open/);

    await friendRow(page, ZHOU).click({ button: 'right' });
    await page.getByRole('menuitem', { name: '设置备注' }).click();
    const remark = drawer(page).getByPlaceholder('备注名，回车保存，空=清除');
    await expect(remark).toBeFocused();
    await remark.fill('梦琪（设计）');
    await remark.press('Enter');
    await expect(friendRow(page, ZHOU)).toContainText('梦琪（设计）', SETTLE);
    await expect(drawer(page)).toContainText('原名：周梦琪');
  });

  test('a friend request accepted in one context makes a friend in both', async ({ openAppInNewContext, control }) => {
    const [zhouToken, chenToken] = await Promise.all([sessionOf(control, ZHOU), sessionOf(control, CHEN)]);
    const signedIn = async (token: string) => {
      const page = await openAppInNewContext();
      await openSignedIn(page, async () => page.reload().then(() => page), control, token);
      return page;
    };
    const [zhou, chen] = await Promise.all([signedIn(zhouToken), signedIn(chenToken)]);
    await openContacts(chen);
    await expect(friendRow(chen, ZHOU)).toHaveCount(0);

    await openContacts(zhou);
    await expect(sideEntry(zhou, '新的好友').locator('[data-badge]')).toHaveText('1');
    await sideEntry(zhou, '新的好友').click();
    await expect(contacts(zhou).locator('.ct-main-count')).toHaveText('1 条待处理申请');
    const request = contacts(zhou).locator('.ct-request-row').filter({ hasText: '附言：你好，我是研发部的陈浩然' });
    await request.getByRole('button', { name: '同意' }).click();
    await expect(request).toHaveCount(0, SETTLE);
    await expect(contacts(zhou).locator('.ct-main-count')).toHaveCount(0);

    await sideEntry(zhou, '我的好友').click();
    await expect(friendRow(zhou, CHEN)).toBeVisible(SETTLE);
    await expect(friendRow(chen, ZHOU)).toBeVisible(SETTLE);
  });

  test('a friend group is created, given a friend, renamed and deleted', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openContacts(page);
    await createGroupInSection(page, '好友分组', '羽毛球');
    await expect(sideCount(page, '羽毛球')).toHaveText('0');

    await friendRow(page, ZHOU).click();
    await drawer(page).locator('.ct-tag-check', { hasText: '羽毛球' }).click();
    await expect(sideCount(page, '羽毛球')).toHaveText('1', SETTLE);

    await sideEntry(page, '羽毛球').click();
    await expect(title(page)).toHaveText('羽毛球');
    await expect(contacts(page).locator('.ct-breadcrumb')).toHaveText('好友分组 / 羽毛球');
    await expect(contacts(page).locator('.ct-friend-row')).toHaveCount(1);
    await expect(friendRow(page, ZHOU)).toBeVisible();

    await contacts(page).getByRole('button', { name: '重命名' }).click();
    const rename = contacts(page).locator('.ct-rename-input');
    await rename.fill('周末羽毛球');
    await rename.press('Enter');
    await expect(title(page)).toHaveText('周末羽毛球', SETTLE);

    // Every save of the group (its member, its name) has left before the reload.
    await settled(page);
    await page.reload();
    await openContacts(page);
    await expect(sideCount(page, '周末羽毛球')).toHaveText('1', SETTLE);
    await sideEntry(page, '周末羽毛球').click();
    await contacts(page).getByRole('button', { name: '删除分组' }).click();
    const confirm = page.getByRole('dialog', { name: '删除分组' });
    await expect(confirm).toContainText('确定删除分组「周末羽毛球」吗？组内好友不会被删除');
    await confirm.getByRole('button', { name: '删除' }).click();
    await expect(confirm).toHaveCount(0, SETTLE);
    await expect(title(page)).toHaveText('我的好友');
    await expect(sideEntry(page, '周末羽毛球')).toHaveCount(0);

    await settled(page);
    await page.reload();
    await openContacts(page);
    await expect(groupNames(page, '好友分组')).toHaveText(['同事', '设计'], SETTLE);
  });

  test('a friend group dragged to the top keeps its place after a reload', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openContacts(page);
    await expect(groupNames(page, '好友分组')).toHaveText(['同事', '设计']);
    // The new order shows at once and is saved after; here the save leaves late, as on a busy machine.
    await page.route('**/api/friend-groups/*', async (route) => {
      await new Promise((resolve) => setTimeout(resolve, 1_000));
      await route.continue().catch(() => undefined);
    });

    await sideEntry(page, '设计').dragTo(sideEntry(page, '同事'), { targetPosition: { x: 20, y: 4 } });
    await expect(groupNames(page, '好友分组')).toHaveText(['设计', '同事']);

    await settled(page);
    await page.reload();
    await openContacts(page);
    await expect(groupNames(page, '好友分组')).toHaveText(['设计', '同事'], SETTLE);
  });

  test('a conversation group made from a group chat menu holds that chat', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openContacts(page);
    // The seeded group also carries a one-to-one chat, which the count leaves out.
    await expect(sideCount(page, '工作')).toHaveText('1');
    await sideEntry(page, '我的群聊').click();
    await expect(title(page)).toHaveText('我的群聊');
    await expect(chatRow(page, 'c_team')).toContainText('群主');

    await chatRow(page, 'c_team').click({ button: 'right' });
    await page.getByRole('menuitem', { name: '新建分组…' }).click();
    await expect(side(page)).toContainText('创建后将把该群聊归入新分组');
    await createGroupInSection(page, '群组', '发布', true);
    await expect(sideCount(page, '发布')).toHaveText('1', SETTLE);

    await sideEntry(page, '发布').click();
    await expect(contacts(page).locator('.ct-main-count')).toHaveText('共 1 个群聊');
    await expect(chatRow(page, 'c_team')).toBeVisible();

    await chatRow(page, 'c_team').getByRole('button', { name: '发消息' }).click();
    await expect(page.locator('.msg-chat-item[data-chat-id="c_team"]')).toHaveClass(/active/, SETTLE);
  });

  test('a join request to a group of mine is approved from the group notices', async ({ page, openApp, control, servers }) => {
    const [zhouToken, chenToken] = await Promise.all([sessionOf(control, ZHOU), sessionOf(control, CHEN)]);
    const base = servers.devserver.messagingUrl;
    const created = await fetch(`${base}/api/conversations/group`, {
      method: 'POST',
      headers: { authorization: `Bearer ${zhouToken}`, 'content-type': 'application/json' },
      body: JSON.stringify({ name: '设计评审', memberIds: [LIN] }),
    });
    const { conversation } = (await created.json()) as { conversation: { id: string; joinCode: string } };
    await rest(base, chenToken, 'POST', '/api/conversations/join-by-code', { code: conversation.joinCode, message: '想旁听评审' });

    await openSignedIn(page, openApp, control, zhouToken);
    await openContacts(page);
    await sideEntry(page, '群通知').click();
    await expect(title(page)).toHaveText('群通知');
    const notice = contacts(page).locator('.ct-request-row').filter({ hasText: '陈浩然' });
    await expect(notice).toContainText('申请加入');
    await expect(notice).toContainText('设计评审');
    await expect(notice).toContainText('附言：想旁听评审');
    await expect(contacts(page).locator('.ct-main-count')).toHaveText('1 条待处理申请');

    await notice.getByRole('button', { name: '同意' }).click();
    await expect(notice).toHaveCount(0, SETTLE);
    await expect(contacts(page)).toContainText('暂无群通知');
    await sideEntry(page, '我的群聊').click();
    await expect(chatRow(page, conversation.id)).toContainText('3 人', SETTLE);
  });
});
