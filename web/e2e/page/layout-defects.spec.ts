import type { Locator, Page } from '@playwright/test';
import { expect, settled, test } from '../harness/fixtures';
import { baselinesOf, FILE_NAME_PARTS, friendsTableOf, qrCardFitOf, sideEntriesOf } from '../harness/layoutGeometry';
import { DEMO } from './account-steps';
import { CHEN, LIN, openSignedIn, row, sessionOf, SETTLE } from './messenger-steps';

// Geometry of the screens a new user sees first, at the main window's starting size: text that
// shares a line shares its baseline, boxes that line up do so within a pixel, and nothing is cut
// off or pushed into its neighbour.

const DIRECT_CHAT = 'c_lin_chen';
const TEAM = 'c_team';
const ZHOU = 'u_zhou';

test.use({ viewport: { width: 1000, height: 700 } });
test.describe.configure({ timeout: 90_000 });

type Box = { x: number; y: number; width: number; height: number };

async function boxOf(locator: Locator): Promise<Box> {
  const box = await locator.boundingBox();
  if (box === null) throw new Error(`${locator} has no box`);
  return box;
}

async function openChat(page: Page, chatId: string) {
  await row(page, chatId).click();
  await expect(page.locator('.msg-window .msg-input-textarea')).toBeEnabled(SETTLE);
}

async function openContacts(page: Page) {
  await page.locator('nav.nav-rail').getByRole('button', { name: '通讯录' }).click();
  await expect(page.locator('.app-pane[data-pane="contacts"]')).toBeVisible();
}

test.describe('layout of the first screens', () => {
  test('a file card draws its extension on the name\'s baseline', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openChat(page, DIRECT_CHAT);
    const name = page.locator('.msg-file .msg-file-name', { hasText: '需求说明' });
    await expect(name).toBeVisible(SETTLE);
    await expect(name.locator('.msg-file-ext')).toHaveText('.txt');
    await settled(page);
    const [stem, ext] = await page.evaluate(baselinesOf, FILE_NAME_PARTS);
    expect(Math.abs(stem! - ext!), `stem baseline ${stem}, extension baseline ${ext}`).toBeLessThanOrEqual(1);
  });

  test('"回到最新" stands inside the timeline, clear of the composer', async ({ page, openApp, control, servers }) => {
    const chenToken = await sessionOf(control, CHEN);
    const post = (text: string) =>
      fetch(`${servers.devserver.messagingUrl}/api/conversations/${DIRECT_CHAT}/messages`, {
        method: 'POST',
        headers: { authorization: `Bearer ${chenToken}`, 'content-type': 'application/json' },
        body: JSON.stringify({ type: 'text', text }),
      }).then((response) => expect(response.ok).toBe(true));
    await post('很早以前的一条：版本号从这里开始');
    for (let i = 0; i < 120; i += 1) await post(`进度同步 ${i + 1}`);
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openChat(page, DIRECT_CHAT);

    const chatWindow = page.locator('.msg-window');
    await chatWindow.getByTitle('搜索记录').click();
    await page.getByPlaceholder('搜索聊天记录').fill('版本号从这里开始');
    await page.getByPlaceholder('搜索聊天记录').press('Enter');
    await page.locator('.msg-search-item', { hasText: '版本号从这里开始' }).click();
    const pill = chatWindow.locator('.msg-new-pill', { hasText: '回到最新' });
    await expect(pill).toBeVisible(SETTLE);
    await page.keyboard.press('Escape');
    await expect(page.locator('.msg-pinned-panel')).toHaveCount(0);
    await settled(page);

    const pillBox = await boxOf(pill);
    const timeline = await boxOf(chatWindow.locator('.msg-scroll'));
    const composer = await boxOf(chatWindow.locator('.msg-input'));
    expect(pillBox.height).toBe(28);
    // 16 px of timeline between the pill and the composer's top border, whatever the composer's height.
    const pillEnd = pillBox.y + pillBox.height;
    expect(Math.abs(composer.y - pillEnd - 16), `pill ends at ${pillEnd}, composer starts at ${composer.y}`).toBeLessThanOrEqual(1);
    expect(pillBox.y + pillBox.height).toBeLessThanOrEqual(timeline.y + timeline.height);
    const centre = pillBox.x + pillBox.width / 2;
    expect(Math.abs(centre - (timeline.x + timeline.width / 2))).toBeLessThanOrEqual(1);
  });

  test('the open profile drawer leaves the friends table whole, without a sideways scrollbar', async ({
    page,
    openApp,
    control,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openContacts(page);
    const contacts = page.locator('.app-pane[data-pane="contacts"]');
    await contacts.locator(`.ct-friend-row[data-friend-id="${CHEN}"]`).click();
    await expect(contacts.locator('.ct-drawer')).toHaveClass(/is-open/);
    await settled(page);

    const { scrollWidth, clientWidth, area, heads, cells } = await page.evaluate(friendsTableOf, CHEN);
    expect(scrollWidth, 'the table is wider than its area').toBeLessThanOrEqual(clientWidth);
    const headCells = contacts.locator('.ct-table-head > *');
    const rowCells = contacts.locator(`.ct-friend-row[data-friend-id="${CHEN}"] > *`);
    await expect(rowCells).toHaveCount(await headCells.count());
    expect(heads).toHaveLength(await headCells.count());
    heads.forEach((head, i) => {
      const cell = cells[i]!;
      expect(head.x + head.width, `column ${i} ends past the table's area`).toBeLessThanOrEqual(area.x + area.width + 1);
      expect(Math.abs(head.x - cell.x)).toBeLessThanOrEqual(1);
      expect(Math.abs(head.width - cell.width)).toBeLessThanOrEqual(1);
    });
    // The names stay readable: the name column keeps its smallest width.
    expect(heads[0]!.width).toBeGreaterThanOrEqual(200);
  });

  test('every entry of the contacts side list starts its text at the same place, after an icon', async ({
    page,
    openApp,
    control,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openContacts(page);
    const side = page.locator('.app-pane[data-pane="contacts"] .ct-side');
    await expect(side.locator('.ct-group-row').first()).toBeVisible(SETTLE);
    await settled(page);

    const entries = await page.evaluate(sideEntriesOf);
    expect(entries.map((entry) => entry.text)).toEqual(expect.arrayContaining(['新的好友', '我的好友', '我的群聊']));
    const [first] = entries;
    for (const entry of entries) {
      expect(Math.abs(entry.nameLeft - first!.nameLeft), `"${entry.text}" starts at ${entry.nameLeft}`).toBeLessThanOrEqual(1);
      expect(entry.icon, `"${entry.text}" has an icon`).not.toBeNull();
      expect(Math.abs(entry.icon!.left - first!.icon!.left)).toBeLessThanOrEqual(1);
      expect(entry.icon!.width).toBe(15);
    }
  });

  test('the owner and the administrator badge end on one line, the hidden "…" notwithstanding', async ({
    page,
    openApp,
    control,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openChat(page, TEAM);
    await page.locator('.msg-window').getByTitle('群聊设置').click();
    const panel = page.getByRole('dialog', { name: '群设置' });
    const owner = panel.locator(`.msg-group-member[data-member-id="${LIN}"] .msg-group-owner-badge`);
    const admin = panel.locator(`.msg-group-member[data-member-id="${ZHOU}"] .msg-group-admin-badge`);
    await expect(owner).toBeVisible(SETTLE);
    await expect(admin).toBeVisible();
    await expect(panel.locator(`.msg-group-member[data-member-id="${ZHOU}"]`).getByTitle('成员操作')).toHaveCount(1);
    await page.mouse.move(0, 0);
    await settled(page);

    const ownerBox = await boxOf(owner);
    const adminBox = await boxOf(admin);
    const [ownerEnd, adminEnd] = [ownerBox.x + ownerBox.width, adminBox.x + adminBox.width];
    expect(Math.abs(ownerEnd - adminEnd), `owner ends at ${ownerEnd}, admin at ${adminEnd}`).toBeLessThanOrEqual(1);

    // Shown on hover, the "…" takes the place kept for it: the badge does not move.
    await panel.locator(`.msg-group-member[data-member-id="${ZHOU}"]`).hover();
    await settled(page);
    const hovered = await boxOf(admin);
    expect(Math.abs(hovered.x - adminBox.x)).toBeLessThanOrEqual(1);
    const more = await boxOf(panel.locator(`.msg-group-member[data-member-id="${ZHOU}"]`).getByTitle('成员操作'));
    expect(more.x).toBeGreaterThanOrEqual(hovered.x + hovered.width);
  });

  test('the QR card keeps clear of its stage in every layout, and the horizontal one shows the whole e-mail', async ({
    page,
    openApp,
    control,
  }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await page.getByRole('button', { name: `${DEMO.name}（在线）` }).click();
    await page.getByRole('menu', { name: '账号' }).getByText('我的二维码', { exact: true }).click();
    const dialog = page.getByRole('dialog', { name: '我的二维码' });
    const card = dialog.locator('.qrc-card');
    await expect(card).toBeVisible();

    for (const label of ['居中', '横向', '色带']) {
      await dialog.getByRole('button', { name: label, exact: true }).click();
      await settled(page);
      const { margins, email: emailFit } = await page.evaluate(qrCardFitOf);
      for (const [side, margin] of Object.entries(margins)) {
        expect.soft(margin, `${label}: ${side} margin ${margin}`).toBeGreaterThanOrEqual(16);
      }
      expect.soft(Math.abs(margins.left - margins.right), `${label}: centred`).toBeLessThanOrEqual(1);
      const email = card.locator('.qrc-email');
      await expect(email).toHaveText(DEMO.email);
      expect.soft(emailFit.scrollWidth, `${label}: the e-mail is cut off`).toBeLessThanOrEqual(emailFit.clientWidth);
    }
  });
});
