import type { Locator, Page } from '@playwright/test';
import { expect, settled, test, type AppFixtures, type Servers } from '../harness/fixtures';
import { LIN, openSignedIn, rest, row, sessionOf, SETTLE, type Control } from './messenger-steps';

// Forwarding and favourites in the messenger of 林晓雨: one message, several one by one and a
// merged chat record reach 周梦琪's chat with her, a refused target is retried without copies,
// the record opens in its viewer, and a saved message is listed, opened and removed in 我的收藏.

const SOURCE = 'c_lin_chen';
const TARGET = 'c_lin_zhou';
const ZHOU = 'u_zhou';

type Fixtures = Pick<AppFixtures, 'openApp' | 'control'> & { page: Page; servers: Servers };

const windowOf = (page: Page) => page.locator('.msg-window');
const rowWith = (page: Page, text: string) => windowOf(page).locator('.msg-row').filter({ hasText: text });
const forwardDialog = (page: Page) => page.getByRole('dialog', { name: '转发到' });
const targetRow = (dialog: Locator, id: string) => dialog.locator(`.cgd-row[data-target-id="${id}"]`);
const notice = (page: Page) => windowOf(page).locator('.msg-notice-pill');

/** Texts of the source chat, posted by 林晓雨 before the page opens, each made unique by the run. */
async function prepare({ page, openApp, control, servers }: Fixtures, texts: string[], source = SOURCE): Promise<string> {
  const lin = await sessionOf(control, LIN);
  for (const text of texts) {
    await rest(servers.devserver.messagingUrl, lin, 'POST', `/api/conversations/${source}/messages`, { type: 'text', text });
  }
  await openSignedIn(page, openApp, control, lin);
  await row(page, source).click();
  await expect(rowWith(page, texts[texts.length - 1] ?? '')).toBeVisible(SETTLE);
  return lin;
}

async function openMenu(page: Page, text: string, item: string) {
  await rowWith(page, text).first().locator('.msg-content-wrap').click({ button: 'right' });
  await page.locator('.ctx-menu').getByText(item, { exact: true }).click();
}

/** Multi-selection of the given texts, started from the first one's menu. */
async function select(page: Page, texts: string[]) {
  await openMenu(page, texts[0] ?? '', '多选');
  for (const text of texts.slice(1)) {
    await windowOf(page).locator('.msg-select-row').filter({ hasText: text }).first().click();
  }
  await expect(windowOf(page).locator('.msg-select-count')).toHaveText(`已选 ${texts.length} 条`);
}

/** The messages of a conversation as a user sees them on the server, oldest first. */
async function serverMessages(baseUrl: string, token: string, convId: string) {
  const response = await fetch(`${baseUrl}/api/conversations/${convId}/messages?limit=100`, {
    headers: { authorization: `Bearer ${token}` },
  });
  const { messages } = (await response.json()) as { messages: Array<{ type: string; text: string; record?: { items: Array<{ text: string }> } }> };
  return messages;
}

async function textsOf(baseUrl: string, token: string, convId: string, among: string[]): Promise<string[]> {
  return (await serverMessages(baseUrl, token, convId)).map((message) => message.text).filter((text) => among.includes(text));
}

async function failNext(control: Control, path: string, skip = 0) {
  // Faults of one path are taken in the order added; a zero delay lets a request through.
  for (let i = 0; i < skip; i += 1) await control('POST', 'faults', { server: 'messaging', method: 'POST', path, kind: 'delay', ms: 0 });
  await control('POST', 'faults', {
    server: 'messaging',
    method: 'POST',
    path,
    kind: 'status',
    status: 403,
    body: { error: { code: 'FORBIDDEN', message: '暂时无法发送' } },
  });
}

test.describe('forwarding', () => {
  test.describe.configure({ timeout: 90_000 });

  test('one message reaches the other user', async ({ page, openApp, control, servers }) => {
    const text = `请看这条 ${Date.now()}`;
    await prepare({ page, openApp, control, servers }, [text]);
    await openMenu(page, text, '转发');
    const dialog = forwardDialog(page);
    await expect(dialog.locator('.fwd-src')).toHaveText(`林晓雨: ${text}`);
    await dialog.getByPlaceholder('搜索会话').fill('不存在的会话');
    await expect(dialog.getByText('未找到相关会话')).toBeVisible();
    await dialog.getByPlaceholder('搜索会话').fill('');
    await targetRow(dialog, TARGET).click();
    await expect(dialog.getByText('已选 1 个会话')).toBeVisible();
    await dialog.getByRole('button', { name: '转发', exact: true }).click();
    // The notice lasts 3 s from the delivery, while the dialog's closing may take long on a busy machine.
    await expect(notice(page)).toHaveText('已转发');
    await expect(dialog).toHaveCount(0);

    const zhou = await sessionOf(control, ZHOU);
    await expect.poll(() => textsOf(servers.devserver.messagingUrl, zhou, TARGET, [text]), SETTLE).toEqual([text]);
    await row(page, TARGET).click();
    await expect(rowWith(page, text)).toHaveCount(1, SETTLE);
  });

  test('several one by one arrive in order; a refused target is retried without copies', async ({ page, openApp, control, servers }) => {
    const stamp = Date.now();
    const texts = [`第一条 ${stamp}`, `第二条 ${stamp}`, `第三条 ${stamp}`];
    const lin = await prepare({ page, openApp, control, servers }, texts);
    await select(page, texts);
    await windowOf(page).getByRole('button', { name: '逐条转发' }).click();
    const dialog = forwardDialog(page);
    await expect(dialog.locator('.fwd-src')).toHaveText('逐条转发 3 条消息');
    await targetRow(dialog, TARGET).click();
    await targetRow(dialog, 'c_team').click();
    // The team takes the first message, then refuses the second.
    await failNext(control, '/api/conversations/c_team/messages/forward', 1);
    await dialog.getByRole('button', { name: '转发', exact: true }).click();

    await expect(dialog.locator('.fwd-fail-row')).toHaveText(/：暂时无法发送$/, SETTLE);
    await expect(dialog.locator('.cgd-row.selected')).toHaveCount(1);
    await expect(targetRow(dialog, 'c_team')).toHaveClass(/selected/);
    const base = servers.devserver.messagingUrl;
    expect(await textsOf(base, lin, 'c_team', texts)).toEqual(texts.slice(0, 1));

    await dialog.getByRole('button', { name: '重试' }).click();
    await expect(notice(page)).toHaveText('已转发');
    await expect(dialog).toHaveCount(0);
    await expect(windowOf(page).locator('.msg-select-foot')).toHaveCount(0);
    expect(await textsOf(base, lin, 'c_team', texts)).toEqual(texts);
    const zhou = await sessionOf(control, ZHOU);
    await expect.poll(() => textsOf(base, zhou, TARGET, texts), SETTLE).toEqual(texts);
  });

  test('a chosen target that leaves the list is not counted and is reported as failed', async ({ page, openApp, control, servers }) => {
    const text = `发给两处 ${Date.now()}`;
    const lin = await prepare({ page, openApp, control, servers }, [text]);
    await openMenu(page, text, '转发');
    const dialog = forwardDialog(page);
    await targetRow(dialog, TARGET).click();
    await targetRow(dialog, 'c_team').click();
    await expect(dialog.getByText('已选 2 个会话')).toBeVisible();
    await rest(servers.devserver.messagingUrl, lin, 'DELETE', '/api/conversations/c_team');
    await expect(targetRow(dialog, 'c_team')).toHaveCount(0, SETTLE);
    await expect(dialog.getByText('已选 1 个会话')).toBeVisible();

    await dialog.getByRole('button', { name: '转发', exact: true }).click();
    await expect(dialog.locator('.fwd-fail-row')).toHaveText('产品小分队：发送失败，请稍后重试', SETTLE);
    await expect(dialog.getByRole('button', { name: '重试' })).toBeDisabled();
    await expect(notice(page)).toHaveCount(0);
    const zhou = await sessionOf(control, ZHOU);
    await expect.poll(() => textsOf(servers.devserver.messagingUrl, zhou, TARGET, [text]), SETTLE).toEqual([text]);
  });

  test('the dialog outlives the chat window of a conversation that leaves the list, and shows the result', async ({ page, openApp, control, servers }) => {
    const text = `群里的这条 ${Date.now()}`;
    const lin = await prepare({ page, openApp, control, servers }, [text], 'c_team');
    await openMenu(page, text, '转发');
    const dialog = forwardDialog(page);
    await targetRow(dialog, TARGET).click();
    await rest(servers.devserver.messagingUrl, lin, 'DELETE', '/api/conversations/c_team');
    await expect(page.getByText('选择一个会话开始聊天')).toBeVisible(SETTLE);
    await expect(windowOf(page)).toHaveCount(0);
    await expect(dialog).toBeVisible();

    // The source is gone with the group, so the server refuses; the refusal is shown.
    await dialog.getByRole('button', { name: '转发', exact: true }).click();
    await expect(dialog.locator('.fwd-fail-row')).toHaveText(/^周梦琪：.+/, SETTLE);
    await expect(dialog.getByRole('button', { name: '重试' })).toBeEnabled();
  });

  test('a merged chat record renders, opens in its viewer, and cannot be merged again', async ({ page, openApp, control, servers }) => {
    const stamp = Date.now();
    const texts = [`记录甲 ${stamp}`, `记录乙 ${stamp}`];
    await prepare({ page, openApp, control, servers }, texts);
    await select(page, texts);
    await windowOf(page).getByRole('button', { name: '合并转发' }).click();
    const dialog = forwardDialog(page);
    await expect(dialog.locator('.fwd-src')).toHaveText('合并转发 2 条消息（将合并为一条聊天记录）');
    await targetRow(dialog, SOURCE).click();
    await dialog.getByRole('button', { name: '转发', exact: true }).click();
    await expect(notice(page)).toHaveText('已转发');

    const record = windowOf(page).locator('.im-record').filter({ hasText: texts[0] ?? '' });
    await expect(record).toHaveCount(1, SETTLE);
    await expect(record.locator('.im-record-title')).toHaveText('林晓雨和陈浩然的聊天记录');
    await expect(record.locator('.im-record-line')).toHaveText(texts.map((text) => `林晓雨: ${text}`));
    await record.click();
    const viewer = page.getByRole('dialog', { name: '林晓雨和陈浩然的聊天记录' });
    await expect(viewer.locator('.rcv-item .fav-text')).toHaveText(texts);
    await expect(viewer.locator('.rcv-name')).toHaveText(['林晓雨', '林晓雨']);
    await page.keyboard.press('Escape');
    await expect(viewer).toHaveCount(0);

    // A record with another message selected: merging is refused, one by one is offered.
    await openMenu(page, texts[0] ?? '', '多选');
    await windowOf(page).locator('.msg-select-row').filter({ has: page.locator('.im-record') }).last().click();
    const merge = windowOf(page).getByRole('button', { name: '合并转发' });
    await expect(merge).toBeDisabled();
    await expect(merge).toHaveAttribute('title', '聊天记录不可再合并转发，请逐条转发');
    await windowOf(page).getByRole('button', { name: '逐条转发' }).click();
    await targetRow(forwardDialog(page), TARGET).click();
    await forwardDialog(page).getByRole('button', { name: '转发', exact: true }).click();
    await expect(notice(page)).toHaveText('已转发');

    const zhou = await sessionOf(control, ZHOU);
    await expect
      .poll(async () => {
        const messages = await serverMessages(servers.devserver.messagingUrl, zhou, TARGET);
        return messages.filter((message) => message.type === 'record' && message.record?.items[0]?.text === texts[0]).length;
      }, SETTLE)
      .toBe(1);
  });
});

test.describe('favourites', () => {
  test.describe.configure({ timeout: 90_000 });

  const openFavorites = async (page: Page) => {
    await page.getByRole('button', { name: '林晓雨（在线）' }).click();
    await page.getByRole('menu', { name: '账号' }).getByText('我的收藏').click();
    return page.getByRole('dialog', { name: '我的收藏' });
  };

  test('a saved message is listed and removed, and stays removed on reopening', async ({ page, openApp, control, servers }) => {
    const text = `收藏这条 ${Date.now()}`;
    await prepare({ page, openApp, control, servers }, [text]);
    await openMenu(page, text, '收藏');
    await expect(notice(page)).toHaveText('已收藏');

    const favorites = await openFavorites(page);
    const rows = favorites.locator('.fav-row');
    // Newest first, above the one the demo account already keeps.
    await expect(rows).toHaveCount(2, SETTLE);
    await expect(rows.nth(0).locator('.fav-text')).toHaveText(text);
    await expect(rows.nth(0).locator('.fav-name')).toHaveText('林晓雨');
    await rows.nth(0).getByRole('button', { name: '删除' }).click();
    await expect(rows).toHaveCount(1);
    await expect(rows.locator('.fav-text')).not.toHaveText(text);
    await page.keyboard.press('Escape');
    await expect(favorites).toHaveCount(0);
    // The removal has been answered before the list is fetched again.
    await settled(page);

    await openFavorites(page);
    await expect(rows).toHaveCount(1, SETTLE);
    await expect(rows.locator('.fav-text')).not.toHaveText(text);
  });

  test('a saved chat record opens its viewer above the dialog', async ({ page, openApp, control }) => {
    await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
    await row(page, SOURCE).click();
    const title = '产品小分队的聊天记录';
    const record = windowOf(page).locator('.msg-row').filter({ has: page.locator('.im-record', { hasText: title }) });
    await record.locator('.msg-content-wrap').click({ button: 'right' });
    await page.locator('.ctx-menu').getByText('收藏', { exact: true }).click();
    await expect(notice(page)).toHaveText('已收藏');

    const favorites = await openFavorites(page);
    const saved = favorites.locator('.fav-row').first().locator('.im-record');
    await expect(saved.locator('.im-record-title')).toHaveText(title, SETTLE);
    await expect(saved.locator('.im-record-line')).toHaveCount(3);
    await saved.click();
    const viewer = page.getByRole('dialog', { name: title });
    await expect(viewer.locator('.rcv-item')).toHaveCount(3);
    await page.keyboard.press('Escape');
    await expect(viewer).toHaveCount(0);
    await expect(favorites).toBeVisible();
  });
});
