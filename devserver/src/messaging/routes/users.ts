// Me and other users: profile changes, user search and lookup, relay credentials.
import { jsonReply } from '../../http.js';
import { existingUser, signedIn, type SectionRoutes } from '../context.js';
import { badRequest, bodyOf, cleanName, ok, param } from '../input.js';
import { turnCredentials } from '../turn-credentials.js';
import { relationOf, userView } from '../views.js';

const MAX_NAME_LENGTH = 20;
const MAX_SIGNATURE_LENGTH = 60;
const MAX_SEARCH_HITS = 20;

export const addUserRoutes: SectionRoutes = (router, messaging) => {
  const { world, notify } = messaging;

  router.get('/api/me', (ctx) => jsonReply(200, { user: userView(world, signedIn(messaging, ctx)) }));

  router.add('PATCH', '/api/me', (ctx) => {
    const me = signedIn(messaging, ctx);
    const body = bodyOf(ctx);
    if (body.name === undefined && body.signature === undefined) throw badRequest('INVALID_REQUEST', '没有要修改的资料');
    const name = body.name === undefined ? me.name : cleanName(body.name, MAX_NAME_LENGTH, '昵称');
    let signature = me.signature;
    if (body.signature !== undefined) {
      if (typeof body.signature !== 'string') throw badRequest('INVALID_REQUEST', 'signature 必须是文本');
      const text = body.signature.trim();
      if ([...text].length > MAX_SIGNATURE_LENGTH) throw badRequest('INVALID_SIGNATURE', `个性签名最多 ${MAX_SIGNATURE_LENGTH} 个字`);
      signature = text === '' ? undefined : text;
    }
    me.name = name;
    if (signature === undefined) delete me.signature;
    else me.signature = signature;
    notify.userUpdated(me.id);
    return jsonReply(200, { user: userView(world, me) });
  });

  router.post('/api/me/avatar-updated', (ctx) => {
    const me = signedIn(messaging, ctx);
    notify.toUsers([me.id, ...world.contactsOf(me.id)], { type: 'user.avatar-updated', userId: me.id });
    return jsonReply(200, ok);
  });

  router.get('/api/users/search', (ctx) => {
    const me = signedIn(messaging, ctx);
    const query = (ctx.query.get('q') ?? '').trim().toLowerCase();
    if (query === '') return jsonReply(200, { users: [] });
    const hits = [...messaging.state.users.values()]
      // The signed-in user turns up only when the query names the own account exactly.
      .filter((user) => user.id !== me.id || [user.username, user.displayUsername, user.email].some((field) => field.toLowerCase() === query))
      .filter((user) => [user.id, user.name, user.username, user.displayUsername, user.email].some((field) => field.toLowerCase().includes(query)))
      .slice(0, MAX_SEARCH_HITS)
      .map((user) => ({ ...userView(world, user, me.id), relation: relationOf(world, me.id, user.id) }));
    return jsonReply(200, { users: hits });
  });

  router.get('/api/users/:userId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const user = existingUser(messaging, param(ctx, 'userId'));
    return jsonReply(200, { user: { ...userView(world, user, me.id), relation: relationOf(world, me.id, user.id) } });
  });

  router.get('/api/turn-credentials', (ctx) => {
    // Without a relay configured the list is empty: the client uses its STUN default, and peers
    // on one machine meet through their host candidates anyway.
    const me = signedIn(messaging, ctx);
    return jsonReply(200, turnCredentials(messaging.turn, me.id, Date.now()));
  });
};
