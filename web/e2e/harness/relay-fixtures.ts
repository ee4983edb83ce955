import type { BrowserContext, Page } from '@playwright/test';
import { devserverControl } from './control';
import { devSettingsOf, test as base } from './fixtures';
import { startDevServer, startPageServer, type DevServerHandle } from './servers';
import { trackRequests } from './settled';
import { freeUdpPort, startTurnRelay, type TurnRelayHandle } from './turn';

// The app fixtures with a TURN relay on loopback and a devserver that hands out credentials for
// it. `relayCase` says how the devserver's idea of the relay matches the relay: "matching" (its
// secret and address: the worker's devserver), "wrong-secret" (credentials the relay refuses)
// or "down" (an address where no relay listens); the last two get a devserver of their own per
// test. `devserver` is the one the test's pages talk to.

export type RelayCase = 'matching' | 'wrong-secret' | 'down';

export interface RelayFixtures {
  relayCase: RelayCase;
  devserver: DevServerHandle;
}

async function devserverFor(relay: TurnRelayHandle, relayCase: RelayCase): Promise<DevServerHandle> {
  const url = relayCase === 'down' ? `turn:127.0.0.1:${await freeUdpPort()}?transport=udp` : relay.url;
  const secret = relayCase === 'wrong-secret' ? `${relay.secret}-not-the-relays` : relay.secret;
  return startDevServer('demo', {}, ['--turn-url', url, '--turn-secret', secret]);
}

async function pointAt(target: Page | BrowserContext, devserver: DevServerHandle): Promise<void> {
  await target.addInitScript((settings) => {
    (globalThis as Record<string, unknown>).__NUVIK_DEV_SETTINGS__ = settings;
  }, devSettingsOf(devserver));
}

export const test = base.extend<RelayFixtures, { relay: TurnRelayHandle }>({
  relayCase: ['matching', { option: true }],

  relay: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const relay = await startTurnRelay();
      await use(relay);
      await relay.stop();
    },
    { scope: 'worker' },
  ],

  servers: [
    async ({ relay }, use) => {
      const [devserver, page] = await Promise.all([devserverFor(relay, 'matching'), startPageServer()]);
      await use({ devserver, page });
      await Promise.all([devserver.stop(), page.stop()]);
    },
    { scope: 'worker' },
  ],

  devserver: async ({ relay, relayCase, servers }, use) => {
    if (relayCase === 'matching') {
      await use(servers.devserver);
      return;
    }
    const own = await devserverFor(relay, relayCase);
    await use(own);
    await own.stop();
  },

  openApp: async ({ page, servers, devserver }, use) => {
    await pointAt(page, devserver);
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
      await pointAt(context, devserver);
      const page = await context.newPage();
      await page.goto(servers.page.url + path);
      return page;
    });
    await Promise.all(contexts.map((context) => context.close()));
  },

  control: async ({ devserver }, use) => {
    await use(devserverControl(devserver.messagingUrl));
    // The worker's devserver is left as the test found it.
    await fetch(`${devserver.messagingUrl}/__test/reset`, { method: 'POST' }).catch(() => undefined);
  },
});

export { expect, settled } from './fixtures';
