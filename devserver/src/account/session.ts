// The session of a bearer token, signing out, and the profile image of the account.
import { requireUser, sessionOfRequest } from '../auth.js';
import { jsonReply } from '../http.js';
import { toAccountUser } from '../model.js';
import type { Router } from '../router.js';
import type { DevState } from '../state.js';
import { accountError, bodyFields, invalidRequest } from './account-errors.js';
import { ownAvatarFile } from './avatar-files.js';

export function addSessionRoutes(router: Router, state: DevState): void {
  router
    // No session answers 200 with a null body, which the client reads as an invalid session;
    // a 5xx would tell it the server is failing and keep the stale session.
    .get('/api/auth/get-session', (ctx) => {
      const found = sessionOfRequest(state, ctx.headers);
      if (found === undefined) return jsonReply(200, null);
      return jsonReply(200, { session: found.session, user: toAccountUser(found.user) });
    })
    // Ends only the presented session; signing out twice is not an error.
    .post('/api/auth/sign-out', (ctx) => {
      const found = sessionOfRequest(state, ctx.headers);
      if (found !== undefined) state.sessions.delete(found.session.token);
      return jsonReply(200, { success: true });
    })
    .post('/api/auth/update-user', (ctx) => {
      const user = requireUser(state, ctx.headers);
      const image = bodyFields(ctx.body)?.image;
      if (typeof image !== 'string') return invalidRequest('缺少头像地址');
      if (image !== '' && ownAvatarFile(state, user.id, image) === undefined) {
        return accountError(400, 'INVALID_IMAGE_URL', '头像地址无效');
      }
      user.image = image === '' ? null : image;
      return jsonReply(200, { user: toAccountUser(user) });
    });
}
