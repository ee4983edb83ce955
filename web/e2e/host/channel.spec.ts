import { expect, test } from '@playwright/test';
import { CHANNEL_PROBE, launchHost, type HostProcess } from './hostProcess';

// Channels and pools end to end, on a small framework application
// (tests/framework/channel_probe): messages sent from a worker thread arrive in order,
// after the page reloads the host's send fails, and a task that throws is answered.

let host: HostProcess;
test.afterEach(() => host?.kill());

test('delivers channel messages in order and refuses sending after a reload', async () => {
  host = await launchHost({ binary: CHANNEL_PROBE });
  const page = await host.page();
  await page.evaluate(`(async () => {
    const bridge = window.__NUVIK_HOST__;
    const messages = (window.messages = []);
    const id = bridge.registerCallback((message) => messages.push(message));
    return bridge.invoke('stream', { count: 500, onMessage: '__CHANNEL__:' + id });
  })()`);
  await expect.poll(() => page.evaluate<number>('window.messages.length')).toBeGreaterThanOrEqual(500);
  expect(await page.evaluate('window.messages')).toEqual(Array.from({ length: 500 }, (_, i) => i));
  expect(await page.invoke('send_again')).toEqual({ ok: true, value: null });

  await page.evaluate('window.beforeReload = true');
  await page.send('Page.reload');
  page.close();
  const reloaded = await host.page();
  await expect.poll(() => reloaded.evaluate('window.beforeReload === undefined')).toBe(true);
  const refused = await reloaded.invoke('send_again');
  expect(refused.ok).toBe(false);
  expect(String(refused.error)).toMatch(/^channel \d+ is closed: the page that created it is gone$/);
  reloaded.close();
});

test('a task that throws on either pool answers its failure and the application goes on', async () => {
  host = await launchHost({ binary: CHANNEL_PROBE });
  const page = await host.page();
  for (const blocking of [false, true]) {
    expect(await page.invoke('throw', { blocking }), `blocking: ${blocking}`).toEqual({
      ok: false,
      error: "the task ended abnormally: the probe's task threw",
    });
  }
  expect(await page.invoke('send_again')).toEqual({ ok: false, error: 'no channel yet' });
  page.close();
});
