import type { Page } from '@playwright/test';
import { expect, settled, test, type AppFixtures } from '../harness/fixtures';
import { CHEN, LIN, openSignedIn, rest, sessionOf, SETTLE, type Control } from './messenger-steps';

// The moments module between 林晓雨 and her friend 陈浩然, each in a browser context of their own:
// a post with pictures reaches the friend live (and the rail badge while the module is hidden),
// likes, comments and replies are seen by the other after a refresh, deletions go both ways,
// and older posts are paged in.

// A 2 × 2 PNG, decoded by the browser like any picture.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DwHwyBNBAzMDAwAAB3lgT8cLbQ8QAAAABJRU5ErkJggg==',
  'base64',
);
const picture = (name: string) => ({ name, mimeType: 'image/png', buffer: PNG });

const railButton = (page: Page) => page.locator('nav.nav-rail .nav-btn[data-module="moments"]');
const railBadge = (page: Page) => railButton(page).locator('[data-badge="moments"]');
const cards = (page: Page) => page.locator('[data-pane="moments"] .moments-post');
const cardWith = (page: Page, text: string) => cards(page).filter({ hasText: text });
const composer = (page: Page) => page.locator('.moments-composer');

async function openMoments(page: Page) {
  await railButton(page).click();
  await expect(page.locator('[data-pane="moments"]')).toBeVisible();
}

async function refresh(page: Page) {
  const button = page.locator('.moments-head').getByTitle('刷新');
  await button.click();
  await expect(button).toBeEnabled(SETTLE);
}

/** Opens the app signed in as another user in a browser context of its own, socket open. */
async function openSignedInElsewhere(openAppInNewContext: AppFixtures['openAppInNewContext'], control: Control, token: string) {
  const page = await openAppInNewContext();
  await page.evaluate((bearer) => {
    sessionStorage.setItem('nv_bearer_token', bearer);
    sessionStorage.setItem('nv_session_active', '1');
  }, token);
  await page.reload();
  await expect(railButton(page)).toBeVisible(SETTLE);
  await expect
    .poll(async () => {
      const { entries } = (await control('GET', 'log?server=messaging')) as { entries: Array<{ path: string; query?: unknown }> };
      return entries.some((entry) => entry.path === '/ws' && JSON.stringify(entry.query ?? '').includes(token));
    }, SETTLE)
    .toBe(true);
  return page;
}

test.describe('moments', () => {
  test.describe.configure({ timeout: 180_000 });

  test('a post with pictures reaches the friend, who likes and comments; replies and deletions are seen by both', async ({
    page: lin,
    openApp,
    openAppInNewContext,
    control,
  }) => {
    await openSignedIn(lin, openApp, control, await sessionOf(control, LIN));
    const chen = await openSignedInElsewhere(openAppInNewContext, control, await sessionOf(control, CHEN));
    await openMoments(lin);
    await expect(cards(lin).first()).toBeVisible(SETTLE);

    const text = `周末去爬山了 ${Date.now()}`;
    await composer(lin).locator('textarea').fill(`  ${text}\n`);
    await composer(lin).locator('input[type="file"]').setInputFiles([picture('a.png'), picture('b.png'), picture('c.png')]);
    await expect(composer(lin).locator('.moments-composer-thumb')).toHaveCount(3);
    await expect(composer(lin).locator('.moments-composer-count')).toHaveText('3/9');
    await composer(lin).locator('.moments-composer-thumb').nth(2).getByTitle('移除图片').click();
    await expect(composer(lin).locator('.moments-composer-count')).toHaveText('2/9');
    await composer(lin).getByRole('button', { name: '发布' }).click();
    await expect(composer(lin).locator('textarea')).toHaveValue('', SETTLE);
    await expect(composer(lin).locator('.moments-composer-thumb')).toHaveCount(0);
    const mine = cards(lin).first();
    await expect(mine.locator('.moments-text')).toHaveText(text);
    await expect(mine.locator('.moments-grid')).toHaveClass(/cols-2/);
    await expect(mine.locator('.moments-grid-cell')).toHaveCount(2);

    // 陈浩然 is in the messenger: the post waits in the feed, counted on the rail.
    await expect(railBadge(chen)).toHaveText('1', SETTLE);
    await openMoments(chen);
    await expect(railBadge(chen)).toHaveCount(0);
    const seen = cards(chen).first();
    await expect(seen.locator('.moments-text')).toHaveText(text);
    await expect(seen.locator('.moments-author')).toHaveText('林晓雨');
    await expect
      .poll(() => seen.locator('.moments-grid-cell img').evaluateAll((images) => images.map((image) => (image as HTMLImageElement).naturalWidth)), SETTLE)
      .toEqual([2, 2]);
    await expect(seen.locator('.moments-post-more')).toHaveCount(0);

    // A second post while the module is shown goes on top at once and leaves the badge at 0.
    const second = `第二条 ${Date.now()}`;
    await composer(lin).locator('textarea').fill(second);
    await composer(lin).getByRole('button', { name: '发布' }).click();
    await expect(cards(chen).first().locator('.moments-text')).toHaveText(second, SETTLE);
    await expect(railBadge(chen)).toHaveCount(0);
    await expect(cardWith(lin, second)).toHaveCount(1);

    // 陈浩然 likes and comments; 林晓雨 sees both under her remark for him after a refresh.
    const chenCard = cardWith(chen, text);
    await chenCard.getByTitle('点赞').click();
    await expect(chenCard.getByTitle('取消点赞')).toHaveText('1');
    await chenCard.getByTitle('评论').click();
    await chenCard.locator('.moments-comment-input input').fill('看着就累');
    await chenCard.locator('.moments-comment-input input').press('Enter');
    await expect(chenCard.locator('.moments-comment')).toHaveText(['陈浩然：看着就累删除'], SETTLE);

    // The like shows before its save answers: 林晓雨's refresh must come after it.
    await settled(chen);
    await refresh(lin);
    const linCard = cardWith(lin, text);
    await expect(linCard.locator('.moments-likes')).toHaveText('浩然（前端）', SETTLE);
    await expect(linCard.locator('.moments-comment')).toHaveText(['浩然（前端）：看着就累删除']);

    // 林晓雨 answers the comment.
    await linCard.locator('.moments-comment').first().click();
    const answer = linCard.locator('.moments-comment-input input');
    await expect(answer).toHaveAttribute('placeholder', '回复 浩然（前端）：');
    await answer.fill('下次一起');
    await linCard.getByRole('button', { name: '发送' }).click();
    await expect(linCard.locator('.moments-comment').nth(1)).toHaveText('林晓雨 回复 浩然（前端）：下次一起删除', SETTLE);
    await expect(answer).toHaveCount(0);

    await refresh(chen);
    await expect(chenCard.locator('.moments-comment')).toHaveText(['陈浩然：看着就累删除', '林晓雨 回复 陈浩然：下次一起'], SETTLE);

    // The delete link shows on hover only; 陈浩然 deletes his own comment.
    const own = chenCard.locator('.moments-comment').first();
    // The hover must land on the comment where it stays, not where a moving card has it.
    await settled(chen);
    await expect(own.locator('.moments-comment-del')).toHaveCSS('opacity', '0');
    await own.hover();
    await expect(own.locator('.moments-comment-del')).toHaveCSS('opacity', '1');
    await own.locator('.moments-comment-del').click();
    await expect(chenCard.locator('.moments-comment')).toHaveText(['林晓雨 回复 陈浩然：下次一起'], SETTLE);
    await expect(chenCard.locator('.moments-comment-input')).toHaveCount(0);

    // 林晓雨 deletes her post; it is gone for 陈浩然 after a refresh.
    await linCard.locator('.moments-post-more').click();
    await lin.getByRole('menuitem', { name: '删除动态' }).click();
    await expect(cardWith(lin, text)).toHaveCount(0, SETTLE);
    await refresh(chen);
    await expect(cardWith(chen, text)).toHaveCount(0, SETTLE);
    await expect(cardWith(chen, second)).toHaveCount(1);
  });

  test('older posts are paged in twenty at a time until the feed ends', async ({ page, openApp, control, servers }) => {
    const chenToken = await sessionOf(control, CHEN);
    const base = servers.devserver.messagingUrl;
    // Two posts of the demo world, and 23 more of 陈浩然's.
    for (let index = 1; index <= 23; index++) await rest(base, chenToken, 'POST', '/api/moments', { text: `旧动态 ${index} 号` });
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await openMoments(page);
    await expect(cards(page)).toHaveCount(20, SETTLE);
    await expect(cards(page).first().locator('.moments-text')).toHaveText('旧动态 23 号');
    await expect(page.locator('.moments-end')).toHaveCount(0);

    await page.getByRole('button', { name: '查看更早动态' }).click();
    await expect(cards(page)).toHaveCount(25, SETTLE);
    await expect(cards(page).last().locator('.moments-text')).toHaveText('新版登录页的第一版跑起来了，欢迎试用提意见。');
    await expect(page.locator('.moments-end')).toHaveText('没有更多动态了');
    await expect(page.locator('.moments-more')).toHaveCount(0);
    // The demo post with one picture shows it whole.
    await expect(cardWith(page, '今天的配色草稿。').locator('.moments-grid')).toHaveClass(/cols-1/);
  });
});
