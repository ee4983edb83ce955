import { expect, test } from '@playwright/test';
import { devserverControl, type Control } from '../harness/control';
import { devSettingsOf } from '../harness/fixtures';
import { processTree } from '../harness/processTree';
import { startDevServer, type DevServerHandle } from '../harness/servers';
import { LIN, sessionOf, socketOpened } from '../page/messenger-steps';
import { CONVERSATION, copiesOnServer, MISSED, sleepWhilePathsDie } from '../page/wake-steps';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';

// The real host against a messaging server it reaches across origins. Its live socket after a
// sleep in which every connection it held to the server lost its path (nftables,
// harness/deadPaths.ts): the host's whole process tree is stopped and continued, and the page's
// clock is then moved on by the length of the sleep (its Date.now, which the socket's wake check
// reads), so the page wakes from 90 s at once. And "撤回" with the page's clock hours off: the
// engine hands the page the server's Date header, from which it learns the server's clock.

const SLEEP_MS = 90_000;

let host: HostProcess | undefined;
let devserver: DevServerHandle | undefined;
test.afterEach(async () => {
  host?.kill();
  await devserver?.stop();
});

async function waitUntil(page: CdpPage, expression: string, what: string, timeout = 15_000): Promise<void> {
  await expect.poll(() => page.evaluate<boolean>(`Boolean(${expression})`).catch(() => false), { message: what, timeout }).toBe(true);
}

/** Opens the conversation signed in; `before` runs first in every document (a clock of its own). */
async function openSignedIn(page: CdpPage, control: Control, token: string, before = ''): Promise<void> {
  const settings = JSON.stringify(devSettingsOf(devserver!));
  await page.reloadWith(
    before +
      `window.__NUVIK_DEV_SETTINGS__ = ${settings};` +
      `sessionStorage.setItem('nv_bearer_token', ${JSON.stringify(token)}); sessionStorage.setItem('nv_session_active', '1');`,
  );
  const row = `document.querySelector('.msg-chat-item[data-chat-id="${CONVERSATION}"]')`;
  await waitUntil(page, row, 'the conversation list');
  await expect.poll(() => socketOpened(control, token)).toBe(true);
  await page.evaluate(`(${row}.click(), true)`);
  await waitUntil(page, "document.querySelector('.msg-window .msg-input-textarea:not([disabled])')", 'the open conversation');
}

const rowTexts = "[...document.querySelectorAll('.msg-window .msg-row')].map((row) => row.textContent)";

test('after a sleep in which every connection lost its path, the host shows the missed messages and sends a new one once', async () => {
  test.setTimeout(90_000);
  devserver = await startDevServer();
  const { messagingUrl } = devserver;
  const control = devserverControl(messagingUrl);
  host = await launchHost();
  const page = await host.page();
  await openSignedIn(page, control, await sessionOf(control, LIN));
  await page.settled();

  const asleep = await sleepWhilePathsDie(processTree(host.child.pid!), messagingUrl, control);
  try {
    asleep.sleep.wake();
    await page.evaluate(`(() => { const real = Date.now; Date.now = () => real.call(Date) + ${SLEEP_MS}; return true; })()`);
    await expect
      .poll(() => page.evaluate<string[]>(rowTexts), { message: 'the messages written during the sleep', timeout: 10_000 })
      .toEqual(expect.arrayContaining(MISSED.map((text) => expect.stringContaining(text))));

    const text = `醒来后 ${Date.now()}`;
    await page.evaluate("(document.querySelector('.msg-window .msg-input-textarea').focus(), true)");
    await page.send('Input.insertText', { text });
    for (const type of ['keyDown', 'keyUp']) {
      await page.send('Input.dispatchKeyEvent', { type, key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13 });
    }
    await expect.poll(() => copiesOnServer(messagingUrl, control, text), { timeout: 15_000 }).toBe(1);
    const sentRow = `[...document.querySelectorAll('.msg-window .msg-row')].find((row) => row.textContent.includes(${JSON.stringify(text)}))`;
    await waitUntil(page, `${sentRow} && !${sentRow}.querySelector('.msg-pending') && !${sentRow}.textContent.includes('发送失败')`, 'the sent message');
    expect(await copiesOnServer(messagingUrl, control, text)).toBe(1);
  } finally {
    asleep.sleep.wake();
    asleep.dead.heal();
  }
});

/** The page's clock `shiftMs` off the real one, for Date.now and new Date() alike. */
function shiftedClock(shiftMs: number): string {
  return `(() => {
    const Real = Date;
    class Shifted extends Real {
      constructor(...given) { if (given.length === 0) super(Real.now() + ${shiftMs}); else super(...given); }
      static now() { return Real.now() + ${shiftMs}; }
    }
    globalThis.Date = Shifted;
  })();`;
}

test("with the page's clock two hours ahead, recall is offered by the server's clock", async () => {
  test.setTimeout(60_000);
  devserver = await startDevServer();
  const control = devserverControl(devserver.messagingUrl);
  for (const [ageMs, label] of [
    [180_000, '三分钟前'],
    [5_000, '五秒前'],
  ] as const) {
    await control('POST', 'history', { conversationId: CONVERSATION, senderId: LIN, count: 1, label, ageMs });
  }
  host = await launchHost();
  const page = await host.page();
  await openSignedIn(page, control, await sessionOf(control, LIN), shiftedClock(2 * 3_600_000));

  const offered = async (text: string): Promise<boolean> => {
    const message = `[...document.querySelectorAll('.msg-window .msg-row.self')].find((row) => row.textContent.includes(${JSON.stringify(text)}))`;
    await waitUntil(page, message, text);
    await page.settled();
    await page.evaluate(
      `(() => { const box = ${message}.querySelector('.msg-content-wrap'); const at = box.getBoundingClientRect();` +
        ` box.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: at.x + 4, clientY: at.y + 4 })); return true; })()`,
    );
    await waitUntil(page, "document.querySelector('.ctx-menu')", 'the message menu');
    const items = await page.evaluate<string[]>("[...document.querySelectorAll('.ctx-menu [role=menuitem]')].map((item) => item.textContent.trim())");
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 });
    await waitUntil(page, "!document.querySelector('.ctx-menu')", 'the menu closed');
    return items.includes('撤回');
  };
  expect(await offered('五秒前 1/1')).toBe(true);
  expect(await offered('三分钟前 1/1')).toBe(false);
});
