// Starts the account server and the messaging server on 127.0.0.1 over one shared state.
import type { Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { warmGlyphThread } from './account/images/glyph-thread.js';
import { addAccountRoutes } from './account/routes.js';
import { createListener } from './listener.js';
import { MESSAGING_LARGE_BODIES, addMessagingRoutes } from './messaging/index.js';
import { DEFAULT_TURN_TTL_SEC } from './messaging/turn-credentials.js';
import { Router } from './router.js';
import type { SeedName } from './seed.js';
import { DevState } from './state.js';
import { TestControls } from './test-controls.js';
import { WsHub } from './ws-hub.js';

export type { SeedName } from './seed.js';
export type * from './model.js';
export { totp } from './account/totp.js';

export const DEFAULT_ACCOUNT_PORT = 3010;
export const DEFAULT_MESSAGING_PORT = 3020;
const HOST = '127.0.0.1';

export interface DevServerOptions {
  /** 0 picks a free port. */
  accountPort?: number;
  messagingPort?: number;
  /** Enables the control API under /__test/ and the request log. */
  testMode?: boolean;
  seed?: SeedName;
  /** A TURN relay sharing `secret` as its static auth secret; /api/turn-credentials then issues
   * credentials for it, valid `ttlSec` (default 3600). */
  turn?: { urls: readonly string[]; secret: string; ttlSec?: number };
}

export interface DevServer {
  accountUrl: string;
  messagingUrl: string;
  close(): Promise<void>;
}

function listen(server: Server, port: number): Promise<string> {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, HOST, () => {
      server.off('error', reject);
      resolve(`http://${HOST}:${(server.address() as AddressInfo).port}`);
    });
  });
}

function stop(server: Server): Promise<void> {
  return new Promise((resolve) => {
    if (!server.listening) {
      resolve();
      return;
    }
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

export async function startDevServer(options: DevServerOptions = {}): Promise<DevServer> {
  const state = new DevState(options.seed ?? 'demo');
  const hub = new WsHub(state);
  const controls = options.testMode === true ? new TestControls(state, hub) : undefined;

  const accountRouter = new Router();
  addAccountRoutes(accountRouter, state);
  const messagingRouter = new Router();
  const turn = options.turn && { urls: options.turn.urls, secret: options.turn.secret, ttlSec: options.turn.ttlSec ?? DEFAULT_TURN_TTL_SEC };
  addMessagingRoutes(messagingRouter, state, hub, turn);

  const account = createListener({ name: 'account', router: accountRouter, controls });
  const messaging = createListener({ name: 'messaging', router: messagingRouter, controls, hub, largeBodies: MESSAGING_LARGE_BODIES });
  const close = async (): Promise<void> => {
    controls?.releaseAll();
    hub.terminateAll();
    await Promise.all([stop(account), stop(messaging)]);
  };

  try {
    const accountUrl = await listen(account, options.accountPort ?? DEFAULT_ACCOUNT_PORT);
    const messagingUrl = await listen(messaging, options.messagingPort ?? DEFAULT_MESSAGING_PORT);
    warmGlyphThread();
    return { accountUrl, messagingUrl, close };
  } catch (error) {
    await close();
    throw error;
  }
}
