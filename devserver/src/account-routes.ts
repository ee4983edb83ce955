// The account server's sign-on protocol under /api/auth.
import { sessionOfRequest } from './auth.js';
import { jsonReply } from './http.js';
import { toAccountUser } from './model.js';
import type { Router } from './router.js';
import type { DevState } from './state.js';

export function addAccountRoutes(router: Router, state: DevState): void {
  // No session answers 200 with a null body, which the client reads as an invalid session;
  // a 5xx would tell it the server is failing and keep the stale session.
  router.get('/api/auth/get-session', (ctx) => {
    const found = sessionOfRequest(state, ctx.headers);
    if (found === undefined) return jsonReply(200, null);
    return jsonReply(200, { session: found.session, user: toAccountUser(found.user) });
  });
}
