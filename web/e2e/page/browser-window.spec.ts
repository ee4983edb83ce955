import { expect, settled, test } from '../harness/fixtures';
import { DEMO, expectLoginPage, expectSignedIn, signInThroughForm } from './account-steps';

// In a plain browser the viewport stands in for the host's window: the login page keeps the
// login window's size in the middle, the signed-in page fills the viewport, and the tab has
// the application's icon.

const VIEWPORT = { width: 1280, height: 800 };

const boxOf = (page: import('@playwright/test').Page, selector: string) =>
  page.locator(selector).evaluate((element) => {
    const { x, y, width, height } = element.getBoundingClientRect();
    return { x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height) };
  });

test.describe('the page in a plain browser', () => {
  test.describe.configure({ timeout: 60_000 });
  test.use({ viewport: VIEWPORT });

  test('shows the login page at the login window size, centred, and the signed-in page across the viewport', async ({ openApp }) => {
    const page = await openApp();
    await expectLoginPage(page);
    // Read once the entry animation has stopped moving the form.
    await settled(page);
    expect(await boxOf(page, '.login-root')).toEqual({
      x: (VIEWPORT.width - 340) / 2,
      y: (VIEWPORT.height - 500) / 2,
      width: 340,
      height: 500,
    });

    await signInThroughForm(page, DEMO.username, DEMO.password);
    await expectSignedIn(page);
    await settled(page);
    expect(await boxOf(page, '#root')).toEqual({ x: 0, y: 0, ...VIEWPORT });
  });

  test('links an icon that the page server answers with a picture', async ({ openApp, servers }) => {
    const page = await openApp();
    const link = page.locator('link[rel="icon"]');
    await expect(link).toHaveCount(1);
    const href = await link.getAttribute('href');
    expect(href).toBeTruthy();
    const response = await fetch(new URL(href ?? '', servers.page.url));
    expect(response.status).toBe(200);
    expect(response.headers.get('content-type')).toMatch(/^image\//);
    const drawn = await page.evaluate(async (address) => {
      const image = new Image();
      image.src = address;
      await image.decode();
      return { width: image.naturalWidth, height: image.naturalHeight };
    }, href ?? '');
    expect(drawn.width).toBeGreaterThan(0);
    expect(drawn.height).toBeGreaterThan(0);
  });
});
