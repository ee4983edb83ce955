import type { Locator, Page } from '@playwright/test';
import { expect, settled, test } from '../harness/fixtures';
import { CHEN, LIN, openSignedIn, rest, row, sessionOf, SETTLE } from './messenger-steps';

// Emoji are drawn in colour wherever the messenger shows them: in a bubble's text, in the
// reaction chips, in the emoji panel and in the message menu's quick reactions. A glyph the
// page's fonts lack is drawn as a box in the text colour, so a private-use character in the
// same element is the measure of "not drawn". Characters whose default look is text (arrows,
// shapes, ☀, ✔) stay text in running text unless written with U+FE0F.

const EMOJI = ['👍', '❤️', '😂'];
const TEXT_DEFAULT = ['↔', '↩', '▶', '◀', '☀', '✔', '❤'];
const COLOUR_FONT = 'Noto Color Emoji';
const MISSING = '\uE000';
// Share of a glyph's pixels that carry colour; a box or a monochrome outline has none.
const COLOURED = 0.1;

type Box = { x: number; y: number; width: number; height: number };

/** Where the first occurrence of `glyph` inside `target` is drawn, in page coordinates. */
function glyphBox(target: Locator, glyph: string): Promise<Box | null> {
  return target.evaluate((element, glyph) => {
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      const at = node.textContent?.indexOf(glyph) ?? -1;
      if (at < 0) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + glyph.length);
      const { x, y, width, height } = range.getBoundingClientRect();
      return { x, y, width, height };
    }
    return null;
  }, glyph);
}

/** The smallest box that holds every one of `boxes`. */
function unionOf(boxes: readonly Box[]): Box {
  const left = Math.min(...boxes.map((box) => box.x));
  const top = Math.min(...boxes.map((box) => box.y));
  const right = Math.max(...boxes.map((box) => box.x + box.width));
  const bottom = Math.max(...boxes.map((box) => box.y + box.height));
  return { x: left, y: top, width: right - left, height: bottom - top };
}

/** The share of the pixels in each of `boxes` whose colour is strongly saturated, read off one
 * screenshot of them all: a screenshot each, decoded in the page, cost a busy two-core machine
 * most of the check's time. */
async function colouredShares(page: Page, boxes: readonly Box[]): Promise<number[]> {
  const clip = unionOf(boxes);
  const png = await page.screenshot({ clip, animations: 'disabled' });
  return page.evaluate(
    async ({ base64, clip, boxes }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${base64}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d', { willReadFrequently: true })!;
      context.drawImage(image, 0, 0);
      const scale = image.width / clip.width;
      return boxes.map((box) => {
        const x = Math.round((box.x - clip.x) * scale);
        const y = Math.round((box.y - clip.y) * scale);
        const width = Math.max(1, Math.round(box.width * scale));
        const height = Math.max(1, Math.round(box.height * scale));
        const { data } = context.getImageData(x, y, width, height);
        let coloured = 0;
        for (let at = 0; at < data.length; at += 4) {
          const [red, green, blue] = [data[at]!, data[at + 1]!, data[at + 2]!];
          if (Math.max(red, green, blue) - Math.min(red, green, blue) > 90) coloured += 1;
        }
        return coloured / (data.length / 4);
      });
    },
    { base64: png.toString('base64'), clip, boxes },
  );
}

/** The coloured share of each of `glyphs` where `target` draws it. */
async function sharesOf(page: Page, target: Locator, glyphs: readonly string[]): Promise<number[]> {
  const boxes: Box[] = [];
  for (const glyph of glyphs) {
    const box = await glyphBox(target, glyph);
    expect(box, `${glyph} is drawn in ${String(target)}`).not.toBeNull();
    expect(box!.width).toBeGreaterThan(4);
    boxes.push(box!);
  }
  return colouredShares(page, boxes);
}

/** The coloured share of a missing glyph drawn in `target`'s own font and colour, then of each
 * of `glyphs` beside it. */
async function sharesBesideMissingGlyph(page: Page, target: Locator, glyphs: readonly string[]): Promise<number[]> {
  await target.evaluate((element, missing) => {
    const probe = document.createElement('span');
    probe.dataset.probe = '';
    probe.textContent = missing;
    element.append(probe);
  }, MISSING);
  const shares = await sharesOf(page, target, [MISSING, ...glyphs]);
  await target.evaluate((element) => element.querySelector('[data-probe]')?.remove());
  return shares;
}

/** The fonts the engine drew the text inside `target` with, by family name. */
async function fontsOf(page: Page, target: Locator): Promise<string[]> {
  const marker = 'data-fonts-probe';
  await target.evaluate((element, marker) => {
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) node.parentElement?.setAttribute(marker, '');
  }, marker);
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
    const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: `[${marker}]` });
    const families = new Set<string>();
    for (const nodeId of nodeIds) {
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      for (const font of fonts) families.add(font.familyName);
    }
    return [...families];
  } finally {
    await cdp.detach();
    await target.evaluate((element, marker) => {
      for (const node of element.querySelectorAll(`[${marker}]`)) node.removeAttribute(marker);
    }, marker);
  }
}

async function expectColourEmoji(page: Page, target: Locator, emoji: readonly string[]) {
  // Glyph boxes and pixels are read from a page at rest: panels and menus pop in scaled and faded.
  await settled(page);
  const [missing, ...shares] = await sharesBesideMissingGlyph(page, target, emoji);
  expect(missing, `a missing glyph in ${String(target)}`).toBeLessThan(0.01);
  emoji.forEach((glyph, index) => expect(shares[index], `${glyph} in ${String(target)}`).toBeGreaterThan(COLOURED));
}

test('emoji are drawn in colour in a bubble, the reaction chips, the emoji panel and the quick reactions', async ({
  page,
  openApp,
  control,
  servers,
}) => {
  const text = `周末聚餐 ${EMOJI.join(' ')}`;
  await rest(servers.devserver.messagingUrl, await sessionOf(control, CHEN), 'POST', '/api/conversations/c_team/messages', {
    type: 'text',
    text,
  });
  await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
  await row(page, 'c_team').click();
  const bubble = page.locator('.msg-window .msg-row').filter({ hasText: text }).locator('.msg-content-wrap');
  await expect(bubble).toBeVisible(SETTLE);
  await expectColourEmoji(page, bubble, EMOJI);

  const chip = page.locator('.msg-window .msg-reaction').filter({ hasText: '👍' }).first();
  await expectColourEmoji(page, chip, ['👍']);

  await page.getByTitle('表情', { exact: true }).click();
  const panel = page.locator('.msg-emoji-panel');
  await expect(panel).toBeVisible();
  await expectColourEmoji(page, panel.locator('.msg-emoji-group').first(), ['😂']);
  await page.keyboard.press('Escape');
  await expect(panel).toHaveCount(0);

  await bubble.click({ button: 'right' });
  const quick = page.locator('.ctx-menu .ctx-menu-emojis');
  await expect(quick).toBeVisible();
  await expectColourEmoji(page, quick, EMOJI);
});

test('symbols whose default look is text stay text in a bubble, and take the colour font with U+FE0F', async ({
  page,
  openApp,
  control,
  servers,
}) => {
  const stamp = Date.now();
  const symbols = `符号 ${stamp} ${TEXT_DEFAULT.join(' ')}`;
  const marked = `晴天 ${stamp} ☀️ ❤️ ✔️`;
  const chen = await sessionOf(control, CHEN);
  for (const text of [symbols, marked]) {
    await rest(servers.devserver.messagingUrl, chen, 'POST', '/api/conversations/c_team/messages', { type: 'text', text });
  }
  await openSignedIn(page, openApp, control, await sessionOf(control, LIN));
  await row(page, 'c_team').click();
  const bubble = (text: string) => page.locator('.msg-window .msg-row').filter({ hasText: text }).locator('.msg-text');
  await expect(bubble(marked)).toBeVisible(SETTLE);
  await settled(page);

  expect(await fontsOf(page, bubble(symbols))).not.toContain(COLOUR_FONT);
  const plain = ['☀', '▶', '◀', '❤'];
  const plainShares = await sharesOf(page, bubble(symbols), plain);
  plain.forEach((glyph, index) => expect(plainShares[index], `${glyph} in running text`).toBeLessThan(0.01));
  expect(await fontsOf(page, bubble(marked))).toContain(COLOUR_FONT);
  const coloured = ['☀️', '❤️'];
  const markedShares = await sharesOf(page, bubble(marked), coloured);
  coloured.forEach((glyph, index) => expect(markedShares[index], `${glyph} in running text`).toBeGreaterThan(COLOURED));

  await page.getByTitle('表情', { exact: true }).click();
  for (const glyph of ['✌️', '☝️']) {
    const cell = page.locator('.msg-emoji-panel .msg-emoji').filter({ hasText: glyph });
    await cell.scrollIntoViewIfNeeded();
    await expectColourEmoji(page, cell, [glyph]);
  }
});
