import { test as base, type Page } from '@playwright/test';
import { startDevServer, startPageServer, type DevServerHandle, type PageServerHandle } from './servers';

export interface Servers {
  devserver: DevServerHandle;
  page: PageServerHandle;
}

export interface AppFixtures {
  /** Opens the built page with its settings pointed at this worker's devserver. */
  openApp: (path?: string) => Promise<Page>;
  /** Sends a request to one of the devserver's test controls. */
  control: (method: string, path: string, body?: unknown) => Promise<unknown>;
}

export const test = base.extend<AppFixtures, { servers: Servers }>({
  servers: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const [devserver, page] = await Promise.all([startDevServer(), startPageServer()]);
      await use({ devserver, page });
      await Promise.all([devserver.stop(), page.stop()]);
    },
    { scope: 'worker' },
  ],

  openApp: async ({ page, servers }, use) => {
    await page.addInitScript((settings) => {
      (globalThis as Record<string, unknown>).__NUVIK_DEV_SETTINGS__ = settings;
    }, { accountBaseUrl: servers.devserver.accountUrl, messagingBaseUrl: servers.devserver.messagingUrl, stunHost: '' });
    await use(async (path = '/') => {
      await page.goto(servers.page.url + path);
      return page;
    });
  },

  control: async ({ servers }, use) => {
    await use(async (method, path, body) => {
      const response = await fetch(`${servers.devserver.messagingUrl}/__test/${path.replace(/^\//, '')}`, {
        method,
        headers: body === undefined ? {} : { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (!response.ok) throw new Error(`control ${method} ${path}: ${response.status}`);
      const text = await response.text();
      return text === '' ? null : (JSON.parse(text) as unknown);
    });
    // Each test leaves the worker's devserver as it found it.
    await fetch(`${servers.devserver.messagingUrl}/__test/reset`, { method: 'POST' }).catch(() => undefined);
  },
});

export { expect } from '@playwright/test';
