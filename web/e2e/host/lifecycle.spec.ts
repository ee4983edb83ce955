import { expect, test } from '@playwright/test';
import { CHANNEL_PROBE, launchHost, type HostProcess } from './hostProcess';

// Every way the application ends waits for the managed state's threads: on the channel
// probe, a thread of its managed state streams to the page (as a live capture does) until
// the state goes away, which the probe reports on standard error.

let host: HostProcess;
test.afterEach(() => host?.kill());

const JOINED = 'streamer: thread joined';

const endings: Array<{ name: string; before?: [string, unknown]; end: [string, unknown]; code: number }> = [
  { name: 'the last window closes', end: ['close_window', {}], code: 0 },
  { name: 'the main thread asks to exit, as the tray quit item does', end: ['exit', { code: 0, thread: 'main' }], code: 0 },
  { name: 'a worker thread asks to exit', end: ['exit', { code: 4, thread: 'worker' }], code: 4 },
  {
    name: 'the exit event asks again once the loop has ended',
    before: ['exit_again_at_exit', { code: 3 }],
    end: ['close_window', {}],
    code: 3,
  },
];

for (const ending of endings) {
  test(`when ${ending.name}, the streaming thread is joined and the process ends with ${ending.code}`, async () => {
    host = await launchHost({ binary: CHANNEL_PROBE });
    const page = await host.page();
    await page.evaluate(`(() => {
      const bridge = window.__NUVIK_HOST__;
      window.received = 0;
      const id = bridge.registerCallback(() => { window.received += 1; });
      return bridge.invoke('stream_until_exit', { onMessage: '__CHANNEL__:' + id });
    })()`);
    await expect.poll(() => page.evaluate<number>('window.received')).toBeGreaterThanOrEqual(20);
    if (ending.before) expect(await page.invoke(...ending.before)).toEqual({ ok: true, value: null });
    // Started after the evaluation has answered: the document may be gone before the call's answer.
    const [cmd, args] = ending.end;
    await page.evaluate(`setTimeout(() => window.__NUVIK_HOST__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)}), 0); true`);
    expect(await host.exited).toBe(ending.code);
    expect(host.stderr().split('\n')).toContain(JOINED);
  });
}
