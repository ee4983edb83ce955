// Control routes of the messaging server for tests: a shorter ring time-out for calls, and
// floods of messages.
import { HttpError, jsonReply } from '../http.js';
import type { Router } from '../router.js';
import type { WsHub } from '../ws-hub.js';
import { Notifier } from './events.js';
import { parseFloodSpec, runFlood } from './flood.js';
import { parseHistorySpec, seedHistory } from './history-seed.js';
import { parseSeedConversationsSpec, seedConversations } from './seed-conversations.js';
import { parseSeedPeersSpec, seedPeers } from './seed-peers.js';
import type { MessagingWorld } from './world.js';

const MAX_RING_MS = 10 * 60 * 1000;

export function addMessagingControls(router: Router, world: MessagingWorld, hub: WsHub): void {
  const notify = new Notifier(world, hub);
  // Answers once every message is stored and every member's socket has taken its events.
  router.post('/__test/flood', async (ctx) => jsonReply(200, await runFlood(parseFloodSpec(ctx.body, world), world, notify, hub)));
  router.post('/__test/history', (ctx) => jsonReply(200, seedHistory(parseHistorySpec(ctx.body, world), world)));

  router.post('/__test/seed-conversations', (ctx) => {
    const made = seedConversations(parseSeedConversationsSpec(ctx.body, world), world);
    return jsonReply(200, { created: made.length, firstId: made[0]?.id ?? null, lastId: made.at(-1)?.id ?? null });
  });

  router.post('/__test/seed-peers', (ctx) => jsonReply(200, { peers: seedPeers(parseSeedPeersSpec(ctx.body, world), world) }));

  // Stays until reset, which puts the normal time-out back.
  router.post('/__test/call-ring-timeout', (ctx) => {
    const ms = (ctx.body as { ms?: unknown } | undefined)?.ms;
    if (!Number.isInteger(ms) || (ms as number) < 1 || (ms as number) > MAX_RING_MS) {
      throw new HttpError(400, 'INVALID_REQUEST', `ms must be a whole number from 1 to ${MAX_RING_MS}`);
    }
    world.callRingMs = ms as number;
    return jsonReply(200, { ok: true });
  });
}
