import { test as base } from './fixtures';
import { startDevServer, startPageServer, type DevServerHandle } from './servers';
import { freeUdpPort, startTurnRelay, type TurnRelayHandle } from './turn';

// The app fixtures with a TURN relay on loopback and a devserver that hands out credentials for
// it. `relayCase` says how the devserver's idea of the relay matches the relay: "matching" (its
// secret and address: the worker's devserver), "wrong-secret" (credentials the relay refuses)
// or "down" (an address where no relay listens); the last two get a devserver of their own per
// test. `devserver` is the one the test's pages talk to.

export type RelayCase = 'matching' | 'wrong-secret' | 'down';

export interface RelayFixtures {
  relayCase: RelayCase;
}

async function devserverFor(relay: TurnRelayHandle, relayCase: RelayCase): Promise<DevServerHandle> {
  const url = relayCase === 'down' ? `turn:127.0.0.1:${await freeUdpPort()}?transport=udp` : relay.url;
  const secret = relayCase === 'wrong-secret' ? `${relay.secret}-not-the-relays` : relay.secret;
  return startDevServer('demo', {}, ['--turn-url', url, '--turn-secret', secret]);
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
});

export { expect, settled } from './fixtures';
