import type { Page } from '@playwright/test';
import { expect, settled, test } from '../harness/fixtures';
import { expectLoginPage } from './account-steps';

// Records every value the root's data-theme takes, from the moment the document exists, and
// the value it had when the first frame was about to be painted.
async function watchTheme(page: Page, stored: string | null) {
  await page.addInitScript((storedTheme) => {
    if (storedTheme !== null) localStorage.setItem('nv-theme', storedTheme);
    const w = window as unknown as { themeHistory: (string | null)[]; themeAtFirstFrame?: string | null };
    w.themeHistory = [];
    // The root element does not exist yet when this runs, so watch the whole document.
    new MutationObserver((records) => {
      for (const record of records) {
        if (record.target === document.documentElement) {
          w.themeHistory.push(document.documentElement.getAttribute('data-theme'));
        }
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-theme'] });
    requestAnimationFrame(() => {
      w.themeAtFirstFrame = document.documentElement.getAttribute('data-theme');
    });
  }, stored);
}

// The colour is read once the start is over: the splash has given way and the entry has played.
const readWatch = async (page: Page) => {
  await settled(page);
  return page.evaluate(() => {
    const w = window as unknown as { themeHistory: (string | null)[]; themeAtFirstFrame?: string | null };
    return {
      history: w.themeHistory,
      atFirstFrame: w.themeAtFirstFrame,
      // In a plain browser a fixed-size page draws its window as a box over a backdrop.
      background: getComputedStyle(
        document.documentElement.dataset.browserFrame === 'fixed' ? document.getElementById('root')! : document.body,
      ).backgroundColor,
    };
  });
};

const DARK_BODY = 'rgb(28, 29, 32)';
const LIGHT_BODY = 'rgb(255, 255, 255)';

test.describe('theme before the first paint', () => {
  for (const { name, stored, scheme, theme, background } of [
    { name: 'stored dark under a light system', stored: 'dark', scheme: 'light', theme: 'dark', background: DARK_BODY },
    { name: 'no choice under a dark system', stored: null, scheme: 'dark', theme: 'dark', background: DARK_BODY },
    { name: 'an unknown choice under a dark system', stored: 'blue', scheme: 'dark', theme: 'dark', background: DARK_BODY },
    { name: 'stored light under a dark system', stored: 'light', scheme: 'dark', theme: 'light', background: LIGHT_BODY },
  ] as const) {
    test(name, async ({ page, openApp }) => {
      await page.emulateMedia({ colorScheme: scheme });
      await watchTheme(page, stored);
      await openApp();
      await expectLoginPage(page);
      const seen = await readWatch(page);
      expect(seen.history[0]).toBe(theme);
      expect(new Set(seen.history)).toEqual(new Set([theme]));
      expect(seen.atFirstFrame).toBe(theme);
      expect(seen.background).toBe(background);
    });
  }

  test('the head script alone themes the page, without the main script', async ({ page, openApp }) => {
    await page.route('**/assets/*.js', (route) => route.abort());
    await page.emulateMedia({ colorScheme: 'light' });
    await watchTheme(page, 'dark');
    await openApp();
    const seen = await readWatch(page);
    expect(seen.history).toEqual(['dark']);
    expect(seen.background).toBe(DARK_BODY);
  });

  test('storage that cannot be read leaves the page usable and light', async ({ page, openApp }) => {
    await page.emulateMedia({ colorScheme: 'light' });
    await page.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        get() {
          throw new DOMException('denied', 'SecurityError');
        },
      });
    });
    await watchTheme(page, null);
    await openApp();
    await expectLoginPage(page);
    const seen = await readWatch(page);
    expect(seen.background).toBe(LIGHT_BODY);
    expect(await page.locator('html').getAttribute('data-theme')).toBe('light');
  });

  test('a system switch re-themes a page that follows the system', async ({ page, openApp }) => {
    await page.emulateMedia({ colorScheme: 'light' });
    await openApp();
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');
    await page.emulateMedia({ colorScheme: 'dark' });
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
  });
});

test('platform flags read "web" in a plain browser', async ({ openApp }) => {
  const page = await openApp();
  const start = page.locator('[data-platform]');
  await expect(start).toHaveAttribute('data-platform', 'web');
  await expect(start).toHaveAttribute('data-desktop-host', 'false');
});
