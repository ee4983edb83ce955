import { chromium, type Browser, type Locator, type Page } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../harness/chromium';
import { devSettingsOf, expect, settled, test } from '../harness/fixtures';
import { trackRequests } from '../harness/settled';
import { CHEN, LIN, openSignedIn, sessionOf, SETTLE, type Control } from './messenger-steps';

// The discussion module against the devserver: the lobby's live list and type filter, then a
// room created from the lobby, joined by code from a second user with fake camera and
// microphone, its tiles, members, chat, leaving, and the ended room in the history.

type Servers = { devserver: { accountUrl: string; messagingUrl: string }; page: { url: string } };

const LONG = { timeout: 30_000 };

const pane = (page: Page) => page.locator('[data-pane="discussion"]');
const lobbyCards = (page: Page) => pane(page).locator('.dlob-card');
const tileKeys = (page: Page) => pane(page).locator('[data-tile]');

/** The discussion module pinned to the rail, so one click reaches it. */
async function pinDiscussion(page: Page) {
  await page.addInitScript(() => localStorage.setItem('nv-nav-pinned', '["discussion"]'));
}

async function showDiscussion(page: Page) {
  await page.locator('nav.nav-rail .nav-btn[data-module="discussion"]').click();
  await expect(pane(page)).toBeVisible();
}

async function restJson(baseUrl: string, token: string, method: string, path: string, body?: unknown) {
  const response = await fetch(baseUrl + path, {
    method,
    headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(response.ok, `${method} ${path}: ${response.status}`).toBe(true);
  return (await response.json()) as Record<string, unknown>;
}

/** A signed-in page of this user in its own context of a browser with fake media devices. */
async function signedInPage(browser: Browser, servers: Servers, control: Control, locale: string | undefined, timezoneId: string | undefined, userId: string) {
  const context = await browser.newContext({ locale, timezoneId });
  trackRequests(context);
  await context.addInitScript((settings) => {
    (globalThis as Record<string, unknown>).__NUVIK_DEV_SETTINGS__ = settings;
  }, devSettingsOf(servers.devserver));
  const page = await context.newPage();
  await pinDiscussion(page);
  await openSignedIn(page, async (path = '/') => {
    await page.goto(servers.page.url + path);
    return page;
  }, control, await sessionOf(control, userId));
  await showDiscussion(page);
  return page;
}

/** Creates a room through the lobby's dialog and waits for its room view; returns the plain code. */
async function createFromLobby(page: Page, title: string): Promise<string> {
  await pane(page).getByRole('button', { name: /发起讨论/ }).click();
  const create = page.getByRole('dialog', { name: '发起讨论' });
  await create.getByPlaceholder('给这场讨论起个名字').fill(title);
  await create.getByRole('button', { name: '学习' }).click();
  await create.getByRole('button', { name: '发起', exact: true }).click();
  await expect(pane(page).locator('.droom-title')).toHaveText(title, SETTLE);
  const shownCode = (await pane(page).locator('.droom-code-value').textContent()) ?? '';
  const code = shownCode.replace(/ /g, '');
  expect(code).toMatch(/^\d+$/);
  expect(shownCode).toBe(code.replace(/(\d{3})(?=\d)/g, '$1 '));
  return code;
}

/** Joins through the lobby's code dialog, the code pasted with a dash. */
async function joinByCode(page: Page, code: string, title: string) {
  await pane(page).getByRole('button', { name: /加入讨论/ }).click();
  const join = page.getByRole('dialog', { name: '加入讨论' });
  await join.getByPlaceholder('输入讨论码').fill(`${code.slice(0, 3)}-${code.slice(3)}`);
  await expect(join.getByPlaceholder('输入讨论码')).toHaveValue(code);
  await join.getByRole('button', { name: '加入', exact: true }).click();
  await expect(pane(page).locator('.droom-title')).toHaveText(title, SETTLE);
}

/** A browser with fake camera, microphone and screen, closed after `body`. */
async function withFakeDevices(body: (browser: Browser) => Promise<void>) {
  const browser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    args: chromiumArgs(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream']),
  });
  try {
    await body(browser);
  } finally {
    await browser.close();
  }
}

/** Host and guest in one room made from the lobby, both with fake devices. */
async function hostAndGuest(browser: Browser, servers: Servers, control: Control, locale?: string, timezoneId?: string) {
  const lin = await signedInPage(browser, servers, control, locale, timezoneId, LIN);
  const title = `画面 ${Date.now() % 100_000}`;
  const code = await createFromLobby(lin, title);
  const chen = await signedInPage(browser, servers, control, locale, timezoneId, CHEN);
  await joinByCode(chen, code, title);
  await expect(pane(lin).locator(`[data-tile="${CHEN}-cam"] .droom-tile-avatar`)).toBeVisible(SETTLE);
  return { lin, chen };
}

const videoWidth = (tile: Locator) => tile.locator('video').first().evaluate((video: HTMLVideoElement) => video.videoWidth);

test.describe('discussion lobby and room', () => {
  test.describe.configure({ timeout: 120_000 });

  test('the lobby lists a live public room made elsewhere and filters it by type', async ({ page, openApp, control, servers }) => {
    await pinDiscussion(page);
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await showDiscussion(page);
    await expect(pane(page).getByText('当前没有进行中的公开讨论')).toBeVisible(SETTLE);

    const chen = await sessionOf(control, CHEN);
    const title = `开黑 ${Date.now()}`;
    const { discussion } = await restJson(servers.devserver.messagingUrl, chen, 'POST', '/api/discussions', {
      title,
      type: 'game',
      visibility: 'public',
    });
    await restJson(servers.devserver.messagingUrl, chen, 'POST', `/api/discussions/${(discussion as { id: string }).id}/join`);

    // The next poll brings it in, without a reload.
    const card = lobbyCards(page).filter({ hasText: title });
    await expect(card).toBeVisible(SETTLE);
    await expect(card).toContainText('陈浩然发起');
    await expect(card).toContainText('游戏');
    await expect(card).toContainText('进行中');

    const chips = pane(page).getByRole('group', { name: '讨论类型' });
    await chips.getByRole('button', { name: '游戏' }).click();
    await expect(lobbyCards(page)).toHaveCount(1);
    await expect(lobbyCards(page)).toContainText(title);
    await chips.getByRole('button', { name: '学习' }).click();
    await expect(pane(page).getByText('该类型下暂无进行中的讨论')).toBeVisible();
    await chips.getByRole('button', { name: '全部' }).click();
    await expect(lobbyCards(page)).toHaveCount(1);
  });

  test('a room made from the lobby, joined by code, with tiles, members, chat, leaving and history', async ({ control, servers }, testInfo) => {
    await withFakeDevices(async (browser) => {
      const { locale, timezoneId } = testInfo.project.use;
      const lin = await signedInPage(browser, servers, control, locale, timezoneId, LIN);
      const title = `读书会 ${Date.now() % 100_000}`;
      const code = await createFromLobby(lin, title);
      await expect(pane(lin).getByText('结束讨论')).toBeVisible();
      await expect(pane(lin).locator('.droom-count')).toHaveText('1 人');

      const chen = await signedInPage(browser, servers, control, locale, timezoneId, CHEN);
      await joinByCode(chen, code, title);
      await expect(pane(chen).getByText('结束讨论')).toHaveCount(0);

      // Tiles for both, on both sides.
      await expect(tileKeys(lin)).toHaveCount(2, SETTLE);
      await expect(pane(lin).locator('[data-tile="me-cam"]')).toContainText('林晓雨（我）');
      await expect(pane(lin).locator(`[data-tile="${CHEN}-cam"]`)).toContainText('陈浩然');
      await expect(pane(chen).locator(`[data-tile="${LIN}-cam"]`)).toContainText('主持');
      await expect(pane(lin).locator('.droom-count')).toHaveText('2 人');

      // Members: the host may ask a speaking guest to mute.
      await expect(pane(chen).getByTitle('关闭麦克风')).toBeVisible(SETTLE);
      await pane(lin).getByRole('tab', { name: '成员（2）' }).click();
      const members = pane(lin).locator('[data-member]');
      await expect(members).toHaveCount(2);
      await expect(members.nth(0)).toContainText('林晓雨（我）');
      await expect(members.nth(0)).toContainText('主持');
      await expect(members.nth(1)).toContainText('陈浩然');
      await members.nth(1).getByTitle('请他静音').click(LONG);
      await expect(pane(chen).getByTitle('打开麦克风')).toBeVisible(SETTLE);
      await expect(members.nth(1).getByTitle('请他静音')).toHaveCount(0, SETTLE);

      // Room chat.
      await pane(chen).getByPlaceholder('发送消息…').fill('大家好');
      await pane(chen).getByPlaceholder('发送消息…').press('Enter');
      await expect(pane(chen).locator('.droom-chat-message.is-mine')).toContainText('大家好', SETTLE);
      await pane(lin).getByRole('tab', { name: '聊天' }).click();
      const heard = pane(lin).locator('.droom-chat-message').filter({ hasText: '大家好' });
      await expect(heard).toBeVisible(SETTLE);
      await expect(heard.locator('.droom-chat-sender')).toHaveText('陈浩然');

      // Leaving: the guest's tile goes from the host's view; the last one out ends the room.
      await pane(chen).getByRole('button', { name: '离开', exact: true }).click();
      await expect(pane(chen).locator('.dlob-root')).toBeVisible(SETTLE);
      await expect(tileKeys(lin)).toHaveCount(1, SETTLE);
      await pane(lin).getByRole('button', { name: '离开', exact: true }).click();
      await expect(pane(lin).locator('.dlob-root')).toBeVisible(SETTLE);

      await pane(lin).getByRole('button', { name: '历史会议' }).click();
      const history = lin.getByRole('dialog', { name: '历史会议' });
      const row = history.locator('.dlob-history-row').filter({ hasText: title });
      await expect(row).toBeVisible(SETTLE);
      await expect(row).toContainText('学习');
      await expect(row).toContainText('林晓雨发起 · ');
      await row.click();
      await expect(history.getByText('大家好')).toBeVisible(SETTLE);
      // The history names senders as the store does: my remark for a friend.
      await expect(history.locator('.dlob-history-sender')).toHaveText('浩然（前端）');
      await history.getByRole('button', { name: '返回' }).click();
      await expect(history.locator('.dlob-history-row').filter({ hasText: '周会' })).toBeVisible();
    });
  });

  test('a guest sharing with the camera on shows as one screen tile in the spotlight with the camera inside', async ({ control, servers }, testInfo) => {
    await withFakeDevices(async (browser) => {
      const { lin, chen } = await hostAndGuest(browser, servers, control, testInfo.project.use.locale, testInfo.project.use.timezoneId);
      await pane(chen).getByTitle('打开摄像头').click();
      await expect(pane(chen).getByTitle('关闭摄像头')).toBeVisible(SETTLE);
      await pane(chen).getByTitle('共享屏幕').click();
      await expect(pane(chen).getByTitle('停止共享')).toBeVisible(SETTLE);

      const spotlight = pane(lin).locator(`.droom-spotlight [data-tile="${CHEN}-screen"]`);
      await expect(spotlight).toBeVisible(LONG);
      await expect(spotlight).toContainText('陈浩然的屏幕');
      await expect.poll(() => videoWidth(spotlight), LONG).toBeGreaterThan(0);
      await expect(spotlight.locator('.droom-pip')).toBeVisible(LONG);
      await expect(pane(lin).locator(`[data-tile="${CHEN}-cam"]`)).toHaveCount(0);
      await expect(pane(lin).getByText('回到网格')).toHaveCount(0);

      // The inset starts at the bottom right; dragged past the top-left corner it stays inside
      // the tile and the position is kept.
      const inset = spotlight.locator('.droom-pip');
      await expect(inset).toHaveAttribute('title', '拖动调整摄像头位置');
      // The spotlight has just taken the stage: the boxes are read once it stands.
      await settled(lin);
      const tileBox = (await spotlight.boundingBox())!;
      const insetBox = (await inset.boundingBox())!;
      expect(insetBox.x + insetBox.width).toBeCloseTo(tileBox.x + tileBox.width, 0);
      expect(insetBox.y + insetBox.height).toBeCloseTo(tileBox.y + tileBox.height, 0);
      await lin.mouse.move(insetBox.x + insetBox.width / 2, insetBox.y + insetBox.height / 2);
      await lin.mouse.down();
      await lin.mouse.move(tileBox.x - 200, tileBox.y - 200, { steps: 5 });
      await lin.mouse.up();
      await settled(lin);
      const moved = (await inset.boundingBox())!;
      expect(moved.x).toBeCloseTo(tileBox.x, 0);
      expect(moved.y).toBeCloseTo(tileBox.y, 0);
      expect(await lin.evaluate(() => localStorage.getItem('disc-pip-pos'))).toBe('{"fx":0,"fy":0}');
    });
  });

  test("a guest's camera alone shows in its camera tile, without a screen tile", async ({ control, servers }, testInfo) => {
    await withFakeDevices(async (browser) => {
      const { lin, chen } = await hostAndGuest(browser, servers, control, testInfo.project.use.locale, testInfo.project.use.timezoneId);
      await pane(chen).getByTitle('打开摄像头').click();
      await expect(pane(chen).getByTitle('关闭摄像头')).toBeVisible(SETTLE);
      const chenCam = pane(lin).locator(`[data-tile="${CHEN}-cam"]`);
      await expect(chenCam.locator('.droom-tile-avatar')).toHaveCount(0, LONG);
      await expect.poll(() => videoWidth(chenCam), LONG).toBeGreaterThan(0);
      await expect(pane(lin).locator(`[data-tile="${CHEN}-screen"]`)).toHaveCount(0);
    });
  });
});
