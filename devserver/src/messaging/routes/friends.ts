// Friends, remarks and friend requests.
import { jsonReply } from '../../http.js';
import { existingUser, signedIn, type Messaging, type SectionRoutes } from '../context.js';
import { badRequest, bodyOf, conflict, forbidden, notFound, ok, optionalText, param, requiredText } from '../input.js';
import type { StoredFriendRequest } from '../records.js';
import { conversationView, friendRequestView, userView, userViews } from '../views.js';

const MAX_REMARK_LENGTH = 20;
const MAX_GREETING_LENGTH = 100;

/** Makes the two users friends, with their one-to-one conversation, and tells the requester. */
function befriend(messaging: Messaging, request: StoredFriendRequest): { friend: unknown; conversation: unknown } {
  const { world, notify } = messaging;
  const { fromId, toId } = request;
  const fromUser = world.user(fromId);
  const toUser = world.user(toId);
  if (fromUser === undefined || toUser === undefined) throw notFound('用户不存在');
  // Requests either way between the two are settled by the friendship.
  world.friendRequests = world.friendRequests.filter(
    (other) => !((other.fromId === fromId && other.toId === toId) || (other.fromId === toId && other.toId === fromId)),
  );
  world.addFriendship(fromId, toId);
  const { conversation } = world.openP2p(fromId, toId);
  notify.toUser(fromId, { type: 'friend.request.handled', requestId: request.id });
  notify.toUser(fromId, { type: 'friend.accepted', friend: userView(world, toUser, fromId), conversation: conversationView(world, conversation, fromId) });
  const forAccepter = { friend: userView(world, fromUser, toId), conversation: conversationView(world, conversation, toId) };
  notify.toUser(toId, { type: 'friend.accepted', ...forAccepter });
  return forAccepter;
}

export const addFriendRoutes: SectionRoutes = (router, messaging) => {
  const { world, notify } = messaging;

  router.get('/api/friends', (ctx) => {
    const me = signedIn(messaging, ctx);
    return jsonReply(200, { friends: userViews(world, world.friendsOf(me.id), me.id) });
  });

  router.add('PUT', '/api/friends/:friendId/remark', (ctx) => {
    const me = signedIn(messaging, ctx);
    const friendId = param(ctx, 'friendId');
    if (!world.areFriends(me.id, friendId)) throw notFound('好友不存在');
    const remark = requiredText(bodyOf(ctx), 'remark', 'remark 必须是文本').trim();
    if ([...remark].length > MAX_REMARK_LENGTH) throw badRequest('INVALID_REMARK', `备注最多 ${MAX_REMARK_LENGTH} 个字`);
    const remarks = world.remarks.get(me.id) ?? new Map<string, string>();
    if (remark === '') remarks.delete(friendId);
    else remarks.set(friendId, remark);
    world.remarks.set(me.id, remarks);
    return jsonReply(200, ok);
  });

  router.delete('/api/friends/:friendId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const friendId = param(ctx, 'friendId');
    if (!world.areFriends(me.id, friendId)) throw notFound('好友不存在');
    world.removeFriendship(me.id, friendId);
    notify.toUser(me.id, { type: 'friend.removed', userId: friendId });
    notify.toUser(friendId, { type: 'friend.removed', userId: me.id });
    return jsonReply(200, ok);
  });

  router.get('/api/friends/requests', (ctx) => {
    const me = signedIn(messaging, ctx);
    const incoming = world.friendRequests.filter((request) => request.toId === me.id).map((request) => friendRequestView(world, request));
    const outgoing = world.friendRequests.filter((request) => request.fromId === me.id).map((request) => friendRequestView(world, request));
    return jsonReply(200, { incoming, outgoing });
  });

  router.post('/api/friends/requests', (ctx) => {
    const me = signedIn(messaging, ctx);
    const body = bodyOf(ctx);
    const target = existingUser(messaging, requiredText(body, 'toUserId', 'toUserId 必须是用户 id'));
    const greeting = optionalText(body, 'message')?.trim();
    if (greeting !== undefined && [...greeting].length > MAX_GREETING_LENGTH) throw badRequest('INVALID_MESSAGE', `验证消息最多 ${MAX_GREETING_LENGTH} 个字`);
    if (target.id === me.id) throw badRequest('INVALID_REQUEST', '不能添加自己为好友');
    if (world.areFriends(me.id, target.id)) throw conflict('ALREADY_FRIENDS', '你们已经是好友了');
    if (world.isBlocking(target.id, me.id)) throw forbidden('对方拒绝接收你的好友申请', 'BLOCKED');

    const theirs = world.friendRequests.find((request) => request.fromId === target.id && request.toId === me.id);
    if (theirs !== undefined) return jsonReply(200, { accepted: true, ...befriend(messaging, theirs) });

    let request = world.friendRequests.find((other) => other.fromId === me.id && other.toId === target.id);
    if (request === undefined) {
      request = { id: world.newId('fr'), fromId: me.id, toId: target.id, createdAt: world.now() };
      world.friendRequests.push(request);
    }
    if (greeting === undefined || greeting === '') delete request.message;
    else request.message = greeting;
    notify.toUser(target.id, { type: 'friend.request', request: friendRequestView(world, request) });
    return jsonReply(200, { request: friendRequestView(world, request) });
  });

  const incomingRequest = (meId: string, requestId: string): StoredFriendRequest => {
    const request = world.friendRequests.find((candidate) => candidate.id === requestId && candidate.toId === meId);
    if (request === undefined) throw notFound('好友申请不存在或已处理');
    return request;
  };

  router.post('/api/friends/requests/:requestId/accept', (ctx) => {
    const me = signedIn(messaging, ctx);
    return jsonReply(200, befriend(messaging, incomingRequest(me.id, param(ctx, 'requestId'))));
  });

  router.post('/api/friends/requests/:requestId/decline', (ctx) => {
    const me = signedIn(messaging, ctx);
    const request = incomingRequest(me.id, param(ctx, 'requestId'));
    world.friendRequests = world.friendRequests.filter((other) => other !== request);
    notify.toUser(request.fromId, { type: 'friend.request.handled', requestId: request.id });
    return jsonReply(200, ok);
  });
};
