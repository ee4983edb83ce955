import path from 'node:path';
import { expect, test as base, type Page } from '@playwright/test';
import { createServer, type ViteDevServer } from 'vite';
import { REPO_ROOT, startDevServer, type DevServerHandle } from '../harness/servers';
import { settled, trackRequests } from '../harness/settled';
import { socketOpened } from './messenger-steps';

// The chat window in real Chromium against the devserver's demo data: every message kind,
// the viewers and the voice player, older pages, the newest page replacing a longer list, the
// "新消息" pill and jumps. The window is served alone from source (chat-lab.html) with the real
// sign-in state and chat store.

const WEB_ROOT = path.join(REPO_ROOT, 'web');
const LAB_PAGE = 'e2e/page/chat-lab.html';
const DIRECT_CHAT = 'c_lin_chen';

interface LabServers {
  devserver: DevServerHandle;
  vite: ViteDevServer;
  labUrl: string;
}

const test = base.extend<{ control: (method: string, path: string, body?: unknown) => Promise<unknown> }, { lab: LabServers }>({
  lab: [
    async ({}, use) => {
      const devserver = await startDevServer();
      const vite = await createServer({
        root: WEB_ROOT,
        mode: 'devserver',
        configFile: path.join(WEB_ROOT, 'vite.config.ts'),
        cacheDir: path.join(REPO_ROOT, 'build', 'vite-chat-lab'),
        logLevel: 'silent',
        server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
        optimizeDeps: { entries: [LAB_PAGE] },
      });
      await vite.listen();
      const address = vite.httpServer?.address();
      if (!address || typeof address === 'string') throw new Error('lab server has no port');
      await use({ devserver, vite, labUrl: `http://127.0.0.1:${address.port}/e2e/page/chat-lab.html` });
      await vite.close();
      await devserver.stop();
    },
    { scope: 'worker' },
  ],
  // The page's requests are counted, so settled() can wait for them.
  context: async ({ context }, use) => {
    trackRequests(context);
    await use(context);
  },
  control: async ({ lab }, use) => {
    const call = async (method: string, controlPath: string, body?: unknown) => {
      const response = await fetch(`${lab.devserver.messagingUrl}/__test/${controlPath}`, {
        method,
        headers: body === undefined ? {} : { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (!response.ok) throw new Error(`control ${method} ${controlPath}: ${response.status}`);
      const text = await response.text();
      return text === '' ? null : (JSON.parse(text) as unknown);
    };
    await use(call);
    await call('POST', 'reset').catch(() => undefined);
  },
});

test.describe.configure({ mode: 'serial', timeout: 60_000 });

async function tokenOf(control: (m: string, p: string, b?: unknown) => Promise<unknown>, userId: string) {
  return ((await control('POST', 'sessions', { userId })) as { token: string }).token;
}

async function postAs(
  lab: LabServers,
  token: string,
  text: string,
  conversationId = DIRECT_CHAT,
): Promise<{ id: string; seq: number }> {
  const response = await fetch(`${lab.devserver.messagingUrl}/api/conversations/${conversationId}/messages`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ type: 'text', text }),
  });
  expect(response.ok).toBe(true);
  return ((await response.json()) as { message: { id: string; seq: number } }).message;
}

/** Opens the lab's chat window; its rows may still be on their way. */
async function openWindow(page: Page, lab: LabServers, token: string, conversationId = DIRECT_CHAT): Promise<void> {
  await page.addInitScript(
    ({ token: bearer, settings }) => {
      sessionStorage.setItem('nv_bearer_token', bearer);
      sessionStorage.setItem('nv_session_active', '1');
      (globalThis as Record<string, unknown>).__NUVIK_DEV_SETTINGS__ = settings;
    },
    {
      token,
      settings: { accountBaseUrl: lab.devserver.accountUrl, messagingBaseUrl: lab.devserver.messagingUrl, stunHost: '' },
    },
  );
  await page.goto(`${lab.labUrl}?c=${conversationId}`);
  await expect(page.locator('.msg-window')).toBeVisible({ timeout: 20_000 });
}

async function openChat(page: Page, lab: LabServers, token: string, conversationId = DIRECT_CHAT): Promise<void> {
  await openWindow(page, lab, token, conversationId);
  await expect(page.locator('.msg-row').first()).toBeVisible();
}

function scroller(page: Page) {
  return page.locator('.msg-scroll');
}

async function distanceFromBottom(page: Page): Promise<number> {
  return scroller(page).evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight);
}

test('every message kind renders, with day dividers and the newest at the bottom', async ({ page, lab, control }) => {
  await openChat(page, lab, await tokenOf(control, 'u_lin'));
  const timeline = scroller(page);
  await expect(timeline.locator('.msg-divider').first()).toBeVisible();
  await expect(timeline.locator('.msg-image-real')).toHaveAttribute('title', '登录页截图.png');
  await expect(timeline.locator('.msg-file-name')).toHaveText('需求说明.txt');
  await expect(timeline.locator('.voice-player')).toHaveCount(1);
  await expect(timeline.locator('.im-video-box')).toHaveCount(1);
  await expect(timeline.locator('.ccb-name')).toHaveText('周梦琪');
  await expect(timeline.locator('.im-record-title')).toContainText('的聊天记录');
  await expect(timeline.locator('.msg-call')).toHaveText('通话时长 01:05');
  await expect(timeline.getByText('视频里的动效挺顺的，我按这个做。')).toBeVisible();
  // Pictures that load late grow the timeline: the bottom counts once they have.
  await settled(page);
  await expect.poll(() => distanceFromBottom(page)).toBeLessThan(2);
});

test('the picture and video viewers open and close', async ({ page, lab, control }) => {
  await openChat(page, lab, await tokenOf(control, 'u_lin'));
  await page.locator('.msg-image-real').click();
  const lightbox = page.locator('.msg-lightbox');
  await expect(lightbox.locator('img')).toBeVisible();
  await lightbox.locator('img').click();
  await expect(lightbox).toBeVisible();
  await page.mouse.click(5, 5);
  await expect(lightbox).toHaveCount(0);

  await page.locator('.im-video-box').click();
  await expect(page.locator('video.im-video-player')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.locator('.msg-lightbox')).toHaveCount(0);
});

test('the voice player plays and pauses', async ({ page, lab, control }) => {
  await openChat(page, lab, await tokenOf(control, 'u_lin'));
  const player = page.locator('.voice-player');
  await player.getByTitle('播放').click();
  await expect(player.getByTitle('暂停')).toBeVisible();
  await expect(player.locator('.voice-player-fill')).not.toHaveAttribute('style', /width: 0%/, { timeout: 5_000 });
});

test('older pages hold the top row; a message while scrolled up shows "新消息"; a jump centres and flashes', async ({
  page,
  lab,
  control,
}) => {
  const chen = await tokenOf(control, 'u_chen');
  const posted: { id: string; seq: number }[] = [];
  for (let i = 1; i <= 40; i += 1) posted.push(await postAs(lab, chen, `第 ${i} 条消息`));
  await page.setViewportSize({ width: 900, height: 700 });
  await openChat(page, lab, await tokenOf(control, 'u_lin'));
  await expect.poll(() => distanceFromBottom(page)).toBeLessThan(2);

  const older = page.getByText('查看更早消息');
  // Not at the very top: there the browser anchors the rows on screen by itself as well.
  await scroller(page).evaluate((el) => {
    el.scrollTop = 12;
  });
  await expect(older).toBeVisible();
  await settled(page);
  const topRow = page.locator('[data-mid]').first();
  const topId = await topRow.getAttribute('data-mid');
  const before = (await topRow.boundingBox())!.y;
  const count = await page.locator('[data-mid]').count();
  await older.click();
  await expect.poll(() => page.locator('[data-mid]').count()).toBeGreaterThan(count);
  // The older page is in; its pictures and the held position are measured once they are final.
  await settled(page);
  const after = (await page.locator(`[data-mid="${topId}"]`).boundingBox())!.y;
  expect(Math.abs(after - before)).toBeLessThanOrEqual(1);

  await postAs(lab, chen, '你在看上面吗？');
  await expect(page.locator('.msg-new-pill', { hasText: '新消息' })).toBeVisible();
  await settled(page);
  expect(await distanceFromBottom(page)).toBeGreaterThan(80);
  await page.locator('.msg-new-pill', { hasText: '新消息' }).click();
  await expect.poll(() => distanceFromBottom(page)).toBeLessThan(2);

  await postAs(lab, chen, '到底了就直接看到');
  await expect(page.getByText('到底了就直接看到')).toBeVisible();
  await expect.poll(() => distanceFromBottom(page)).toBeLessThan(2);
  await expect(page.locator('.msg-new-pill')).toHaveCount(0);

  const target = posted[20]!;
  await page.evaluate(({ seq, id }) => window.chatLab.jump(seq, id), target);
  const row = page.locator(`[data-mid="${target.id}"]`);
  await expect(row).toHaveClass(/jump-flash/);
  await settled(page);
  await expect
    .poll(async () => {
      const box = (await row.boundingBox())!;
      const area = (await scroller(page).boundingBox())!;
      return Math.abs(box.y + box.height / 2 - (area.y + area.height / 2));
    })
    .toBeLessThan(4);
  await expect(row).not.toHaveClass(/jump-flash/, { timeout: 3_000 });
});

test('a conversation that held more than a page when opened stands at its newest message once the page replaces the list', async ({
  page,
  lab,
  control,
}) => {
  const lin = await tokenOf(control, 'u_lin');
  // The newest page is kept back while 90 live messages fill the list, as after a reconnect.
  await control('POST', 'faults', { server: 'messaging', method: 'GET', path: '/api/conversations/:id/messages', kind: 'hold' });
  await page.setViewportSize({ width: 900, height: 700 });
  await openWindow(page, lab, lin);
  await expect.poll(async () => ((await control('GET', 'held')) as { held: number }).held).toBe(1);
  await expect.poll(() => socketOpened(control, lin)).toBe(true);
  await control('POST', 'flood', { conversationId: DIRECT_CHAT, senderId: 'u_chen', count: 90 });
  const rows = page.locator('[data-mid]');
  await expect(rows).toHaveCount(90);
  // The held page is the check's own request.
  await settled(page, { requests: false });
  expect(await distanceFromBottom(page)).toBeLessThan(2);

  await control('POST', 'held/answer');
  await expect(rows).toHaveCount(30);
  await settled(page);
  expect(await distanceFromBottom(page)).toBeLessThan(2);
  await expect(page.getByText('消息 90/90', { exact: true })).toBeInViewport();
});

test('the peer typing shows under the name, and my message they read shows "已读"', async ({ page, lab, control }) => {
  const chen = await tokenOf(control, 'u_chen');
  const lin = await tokenOf(control, 'u_lin');
  const mine = await postAs(lab, lin, '这条你看到了吗');
  await openChat(page, lab, lin);
  const row = page.locator(`[data-mid="${mine.id}"]`);
  await expect(row).toBeVisible();
  await expect(row.locator('.msg-read')).toHaveCount(0);

  const request = (path: string, body?: unknown) =>
    fetch(`${lab.devserver.messagingUrl}/api/conversations/${DIRECT_CHAT}/${path}`, {
      method: 'POST',
      headers: { authorization: `Bearer ${chen}`, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  expect((await request('typing')).ok).toBe(true);
  await expect(page.locator('.msg-win-sub')).toHaveText('正在输入…');
  expect((await request('read', { seq: mine.seq })).ok).toBe(true);
  await expect(row.locator('.msg-read')).toHaveText('已读');
});

test('a group shows its pinned bar, the pin tool and sender names, and no call buttons', async ({ page, lab, control }) => {
  await openChat(page, lab, await tokenOf(control, 'u_lin'), 'c_team');
  await expect(page.locator('.msg-pin-bar')).toBeVisible();
  await expect(page.getByTitle('置顶', { exact: true })).toBeVisible();
  await expect(page.getByTitle('语音通话')).toHaveCount(0);
  await expect(page.locator('.msg-sender').first()).toBeVisible();
  await expect(page.locator('.msg-sys').first()).toBeVisible();

  const own = page.locator('.msg-row.self').last();
  await own.click({ button: 'right' });
  await expect(page.locator('.ctx-menu')).toBeVisible();
  await expect(page.locator('.ctx-menu').getByText('置顶消息').or(page.locator('.ctx-menu').getByText('取消置顶'))).toBeVisible();
  await expect(page.locator('.ctx-menu').getByText('撤回')).toHaveCount(0);
});

test('the pinned bar slides in again only when its pins change, not while the user types', async ({ page, lab, control }) => {
  const lin = await tokenOf(control, 'u_lin');
  await openChat(page, lab, lin, 'c_team');
  const bar = page.locator('.msg-pin-bar');
  await expect(bar).toBeVisible();
  // The bar's first slide has ended before the counting starts.
  await settled(page);
  // Every slide starts by making the bar transparent; count those starts from now on.
  await bar.evaluate((element: HTMLElement) => {
    const counted = window as unknown as { pinSlides: number };
    counted.pinSlides = 0;
    let transparent = element.style.opacity === '0';
    new MutationObserver(() => {
      const now = element.style.opacity === '0';
      if (now && !transparent) counted.pinSlides += 1;
      transparent = now;
    }).observe(element, { attributes: true, attributeFilter: ['style'] });
  });
  const slides = () => page.evaluate(() => (window as unknown as { pinSlides: number }).pinSlides);

  const input = page.locator('.msg-window textarea');
  await input.pressSequentially('一二三四五六七八九十', { delay: 30 });
  await expect(input).toHaveValue('一二三四五六七八九十');
  // A slide starts in the layout pass of the render that asked for it; one frame more lets any start show.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  expect(await slides()).toBe(0);

  const chen = await tokenOf(control, 'u_chen');
  const message = await postAs(lab, chen, '这条也置顶', 'c_team');
  const pinned = await fetch(`${lab.devserver.messagingUrl}/api/conversations/c_team/messages/${message.id}/pin`, {
    method: 'POST',
    headers: { authorization: `Bearer ${chen}` },
  });
  expect(pinned.ok).toBe(true);
  await expect(bar.locator('.msg-pin-bar-count')).toHaveText('2 条');
  await expect.poll(slides).toBe(1);
});

test('a message menu stays open while the timeline settles at a new message, and the wheel closes it', async ({
  page,
  lab,
  control,
}) => {
  const chen = await tokenOf(control, 'u_chen');
  await openChat(page, lab, await tokenOf(control, 'u_lin'));
  await expect.poll(() => distanceFromBottom(page)).toBeLessThan(2);
  const menu = page.locator('.ctx-menu');
  await page.locator('.msg-row').last().locator('.msg-content-wrap').click({ button: 'right' });
  await expect(menu).toBeVisible();

  await settled(page);
  const before = await scroller(page).evaluate((el) => el.scrollTop);
  await postAs(lab, chen, '菜单开着也能看到这条');
  await expect(page.getByText('菜单开着也能看到这条')).toBeVisible();
  await expect.poll(() => scroller(page).evaluate((el) => el.scrollTop)).toBeGreaterThan(before);
  // The scroll event of the settling timeline has been delivered once a frame has passed.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await expect(menu).toBeVisible();
  await expect(menu).not.toHaveClass(/ctx-menu-closing/);

  const area = (await scroller(page).boundingBox())!;
  await page.mouse.move(area.x + area.width / 2, area.y + 40);
  await page.mouse.wheel(0, -200);
  await expect(menu).toHaveCount(0);
});
