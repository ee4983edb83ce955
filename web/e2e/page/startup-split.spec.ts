import type { Page } from '@playwright/test';
import { expect, settled, test } from '../harness/fixtures';
import { DEMO, expectLoginPage, expectSignedIn, signInThroughForm } from './account-steps';

// The sign-in screen loads only its own script: the signed-in modules, the QR code and the
// picture renderer come in scripts of their own, the modules once signed in, the rest on
// first use. Each marker is a text only that part's code holds.
const SIGNED_IN_MODULES = {
  contacts: 'ct-page',
  moments: 'moments-root',
  rooms: 'room-stage',
  calls: 'call-video-stage',
};
const ON_FIRST_USE = {
  'QR card': 'qrc-head',
  'QR code library': 'classy-rounded',
  'picture renderer': 'skipFonts',
};

// What the login page draws after the splash: its own code and the animation library of its
// entry, which the page's first script leaves out so that it is done sooner.
const LOGIN_PAGE = {
  'login page': 'login-shape',
  'animation library': 'GSAP target',
};

/** The text of every script the page has received so far; `read()` waits until every answer
 * received so far has been read. */
function recordScripts(page: Page, byAddress = new Map<string, string>()) {
  const scripts: string[] = [];
  const reading: Promise<void>[] = [];
  page.on('response', (response) => {
    if (!new URL(response.url()).pathname.endsWith('.js')) return;
    reading.push(
      response
        .text()
        .catch(() => '')
        .then((text) => {
          byAddress.set(response.url(), text);
          scripts.push(text);
        }),
    );
  });
  return { scripts, read: async () => void (await Promise.all(reading)) };
}

/** Every script the page asked for has arrived and been read, and the login page's entry is over. */
async function loadedAndRead(page: Page, read: () => Promise<void>) {
  await settled(page);
  await read();
}

const partsIn = (scripts: string[], parts: Record<string, string>) =>
  Object.entries(parts)
    .filter(([, marker]) => scripts.some((script) => script.includes(marker)))
    .map(([name]) => name);

test('the sign-in screen loads none of the signed-in modules, which come after sign-in', async ({ page, openApp }) => {
  const { scripts, read } = recordScripts(page);
  await openApp();
  await expectLoginPage(page);
  await loadedAndRead(page, read);
  expect(scripts.length).toBeGreaterThan(0);
  expect(partsIn(scripts, { ...SIGNED_IN_MODULES, ...ON_FIRST_USE })).toEqual([]);

  await signInThroughForm(page, DEMO.username, DEMO.password);
  await expectSignedIn(page);
  await expect.poll(() => partsIn(scripts, SIGNED_IN_MODULES)).toEqual(Object.keys(SIGNED_IN_MODULES));
  await loadedAndRead(page, read);
  expect(partsIn(scripts, ON_FIRST_USE)).toEqual([]);
});

test("the page's first script leaves the login page and its animations to a script of their own", async ({ page, openApp }) => {
  const byAddress = new Map<string, string>();
  const { scripts, read } = recordScripts(page, byAddress);
  await openApp();
  await expectLoginPage(page);
  await loadedAndRead(page, read);
  const entry = await page.evaluate(() => document.querySelector<HTMLScriptElement>('script[type="module"]')?.src ?? '');
  expect(byAddress.has(entry)).toBe(true);
  expect(partsIn([byAddress.get(entry) ?? ''], LOGIN_PAGE)).toEqual([]);
  expect(partsIn(scripts, LOGIN_PAGE)).toEqual(Object.keys(LOGIN_PAGE));
});
