// Control routes of the messaging server for tests: a shorter ring time-out for calls.
import { HttpError, jsonReply } from '../http.js';
import type { Router } from '../router.js';
import type { MessagingWorld } from './world.js';

const MAX_RING_MS = 10 * 60 * 1000;

export function addMessagingControls(router: Router, world: MessagingWorld): void {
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
