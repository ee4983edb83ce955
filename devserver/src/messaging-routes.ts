// The messaging server's REST interface under /api.
import { requireUser } from './auth.js';
import { jsonReply } from './http.js';
import { toUser } from './model.js';
import type { Router } from './router.js';
import type { DevState } from './state.js';

export function addMessagingRoutes(router: Router, state: DevState): void {
  router.get('/api/me', (ctx) => jsonReply(200, { user: toUser(requireUser(state, ctx.headers)) }));
}
