import { expect, settled, slowMotion, test } from '../harness/fixtures';
import { expectLoginPage } from './account-steps';

// The wait every check takes before it reads styles, geometry or pixels: it must outlast motion
// that ends and requests in flight, and must not wait on what never ends.

test.describe('a settled page', () => {
  test('comes after the entry motion and a CSS transition, not after endless motion', async ({ openApp, page }) => {
    await slowMotion(page, 8);
    await openApp();
    await expectLoginPage(page);
    await page.evaluate(() => {
      const probe = document.createElement('div');
      probe.id = 'settle-probe';
      probe.style.cssText = 'width: 10px; height: 10px; opacity: 0; transition: opacity 1.2s linear';
      const spinner = document.createElement('div');
      spinner.id = 'settle-spinner';
      spinner.animate([{ transform: 'rotate(0)' }, { transform: 'rotate(1turn)' }], { duration: 800, iterations: Infinity });
      document.body.append(probe, spinner);
      void probe.offsetWidth;
      probe.style.opacity = '1';
    });

    await settled(page);
    const seen = await page.evaluate(() => ({
      reveal: [...document.querySelectorAll('.login-reveal')].map((node) => getComputedStyle(node).opacity),
      probe: getComputedStyle(document.getElementById('settle-probe')!).opacity,
      spinning: document.getElementById('settle-spinner')!.getAnimations()[0]?.playState,
    }));
    expect(new Set(seen.reveal)).toEqual(new Set(['1']));
    expect(seen.probe).toBe('1');
    expect(seen.spinning).toBe('running');
  });

  test('waits for a request in flight, names it when it never ends, and leaves it out when told', async ({ openApp, page }) => {
    await openApp();
    await expectLoginPage(page);
    // The entry motion ends first, so the short deadline below can only be spent on the request.
    await settled(page);
    let release = () => undefined as void;
    const held = new Promise<void>((resolve) => (release = resolve));
    await page.route('**/settle-probe', async (route) => {
      await held;
      await route.fulfill({ status: 204 });
    });
    const sent = page.waitForRequest('**/settle-probe');
    await page.evaluate(() => void fetch('/settle-probe').then(() => (document.body.dataset.probe = 'answered')));
    await sent;

    await expect(settled(page, { timeout: 500 })).rejects.toThrow(/still waiting on GET http:\/\/127\.0\.0\.1:\d+\/settle-probe/);
    await settled(page, { requests: false });
    release();
    await settled(page);
    expect(await page.evaluate(() => document.body.dataset.probe)).toBe('answered');
  });
});
