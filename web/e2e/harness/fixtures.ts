import { test as base, type BrowserContext, type Page } from '@playwright/test';
import { devserverControl, type Control } from './control';
import { trackRequests } from './settled';
import { startDevServer, startPageServer, type DevServerHandle, type PageServerHandle } from './servers';

export interface Servers {
  devserver: DevServerHandle;
  page: PageServerHandle;
}

export interface AppFixtures {
  /** Opens the built page with its settings pointed at this worker's devserver. */
  openApp: (path?: string) => Promise<Page>;
  /** Opens the built page, pointed at this worker's devserver, in a browser context of its own
   * (its own storage: another user can be signed in there). Closed after the test. */
  openAppInNewContext: (path?: string) => Promise<Page>;
  /** Sends a request to one of the devserver's test controls. */
  control: Control;
  /** The devserver the test's pages talk to: the worker's. */
  devserver: DevServerHandle;
}

export const test = base.extend<AppFixtures, { servers: Servers }>({
  servers: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const [devserver, page] = await Promise.all([startDevServer(), startPageServer()]);
      await use({ devserver, page });
      await Promise.all([devserver.stop(), page.stop()]);
    },
    // A worker's start has a time of its own: charged to the worker's first test, as a fixture's
    // setup is by default, a slow start on a busy machine failed whichever test came first.
    { scope: 'worker', timeout: 30_000 },
  ],

  context: async ({ context }, use) => {
    trackRequests(context);
    await use(context);
  },

  devserver: async ({ servers }, use) => {
    await use(servers.devserver);
  },

  openApp: async ({ page, servers, devserver }, use) => {
    await pointAtDevserver(page, devserver);
    await use(async (path = '/') => {
      await page.goto(servers.page.url + path);
      return page;
    });
  },

  openAppInNewContext: async ({ browser, servers, devserver }, use, testInfo) => {
    const contexts: BrowserContext[] = [];
    await use(async (path = '/') => {
      const { locale, timezoneId } = testInfo.project.use;
      const context = await browser.newContext({ locale, timezoneId });
      contexts.push(context);
      trackRequests(context);
      await pointAtDevserver(context, devserver);
      const page = await context.newPage();
      await page.goto(servers.page.url + path);
      return page;
    });
    await Promise.all(contexts.map((context) => context.close()));
  },

  control: async ({ devserver }, use) => {
    await use(devserverControl(devserver.messagingUrl));
    // Each test leaves the devserver as it found it.
    await fetch(`${devserver.messagingUrl}/__test/reset`, { method: 'POST' }).catch(() => undefined);
  },
});

/** Every document of the target reads the devserver's addresses (the development profile's override). */
async function pointAtDevserver(target: Page | BrowserContext, devserver: DevServerHandle): Promise<void> {
  await target.addInitScript((settings) => {
    (globalThis as Record<string, unknown>).__NUVIK_DEV_SETTINGS__ = settings;
  }, devSettingsOf(devserver));
}

/** The page's own settings on top of the devserver's, before its scripts run. */
export async function withDevSettings(page: Page, extra: Record<string, unknown>): Promise<void> {
  await page.addInitScript((more) => {
    const key = '__NUVIK_DEV_SETTINGS__';
    const global = globalThis as Record<string, unknown>;
    global[key] = { ...(global[key] as object), ...more };
  }, extra);
}

/** The page settings that point at a devserver, as the override object takes them. */
export function devSettingsOf(devserver: { accountUrl: string; messagingUrl: string }) {
  return { accountBaseUrl: devserver.accountUrl, messagingBaseUrl: devserver.messagingUrl, stunHost: '' };
}

export { expect } from '@playwright/test';
export { settled, slowMotion } from './settled';
