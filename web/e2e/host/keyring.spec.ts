import { expect, test } from '@playwright/test';
import { type DesktopSession, keyringRecord, startDesktopSession } from './desktopSession';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';

// The credential store of the real binary over the desktop's keyring when the keyring stops
// answering between runs: on a desktop of its own, so that stopping its keyring daemon stalls
// no other test.

const STORED = {
  token: 'token-1',
  passwords: { linxiaoyu: 'xiaoyu123', chenhaoran: 'haoran123' },
  trustCookie: 'trust_device=1',
};
const MERGED = { ...STORED, passwords: { ...STORED.passwords, zhoumengqi: 'mengqi123' }, trustCookie: 'trust_device=2' };

let desktop: DesktopSession | undefined;
let host: HostProcess | undefined;

test.afterEach(async () => {
  host?.kill();
  if (!desktop) return;
  process.kill(desktop.keyringPid, 'SIGCONT');
  await desktop.end();
});

async function start(dataHome?: string): Promise<{ page: CdpPage; credentials: unknown }> {
  host = await launchHost({ env: desktop!.env, dataHome });
  const page = await host.page();
  return { page, credentials: await page.evaluate('window.__NUVIK_HOST__.credentials') };
}

// Closes the page's own window after the evaluation has answered.
async function quit(page: CdpPage): Promise<void> {
  await page.evaluate("setTimeout(() => window.__NUVIK_HOST__.invoke('plugin:window|close'), 50); true");
  expect(await host!.exited).toBe(0);
}

test('a keyring stopped while the host starts loses nothing, and the change refused meanwhile is stored once it answers', async () => {
  test.setTimeout(120_000);
  desktop = await startDesktopSession();

  await test.step('first run: the keyring answers and keeps every secret', async () => {
    const { page } = await start();
    const calls: [string, Record<string, string>][] = [
      ['set_token', { value: STORED.token }],
      ['set_password', { identifier: 'linxiaoyu', password: STORED.passwords.linxiaoyu }],
      ['set_password', { identifier: 'chenhaoran', password: STORED.passwords.chenhaoran }],
      ['set_trust_cookie', { value: STORED.trustCookie }],
    ];
    for (const [command, args] of calls) {
      expect(await page.invoke(`plugin:credentials|${command}`, args)).toEqual({ ok: true, value: null });
    }
    expect(await keyringRecord(desktop!.env)).toEqual(STORED);
    await quit(page);
  });

  await test.step('second run: the keyring is stopped; the page is told, and nothing is written over it', async () => {
    process.kill(desktop!.keyringPid, 'SIGSTOP');
    const { page, credentials } = await start(host!.dataHome);
    expect(credentials).toEqual({ token: null, passwords: {}, trustCookie: null });
    const refused = await page.invoke('plugin:credentials|set_password', { identifier: 'zhoumengqi', password: 'mengqi123' });
    expect(refused.ok).toBe(false);
    expect(String(refused.error)).toContain('the credential store is unavailable');

    // Once it answers again, the next change reaches it, together with the one refused.
    process.kill(desktop!.keyringPid, 'SIGCONT');
    const next = await page.invoke('plugin:credentials|set_trust_cookie', { value: MERGED.trustCookie });
    expect(next).toEqual({ ok: true, value: null });
    expect(await keyringRecord(desktop!.env)).toEqual(MERGED);
    await quit(page);
  });

  await test.step('third run: the next start gets every secret back', async () => {
    const { page, credentials } = await start(host!.dataHome);
    expect(credentials).toEqual(MERGED);
    await quit(page);
  });
});
