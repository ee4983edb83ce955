// Finding groups, joining by code, and the join requests that owners and admins handle. A
// user who is a friend of the owner or of an admin joins at once; anyone else files a request.
import { jsonReply } from '../../http.js';
import { MANAGERS, groupWithRole, signedIn, type Messaging, type SectionRoutes } from '../context.js';
import { badRequest, bodyOf, notFound, ok, optionalText, param, requiredText } from '../input.js';
import type { StoredConversation, StoredJoinRequest } from '../records.js';
import { conversationView, joinRequestView, memberViews, roleOf } from '../views.js';
import { admitMembers, nameOf } from './groups.js';

const MAX_JOIN_MESSAGE_LENGTH = 100;
const MAX_GROUP_HITS = 20;

function managersOf(conversation: StoredConversation): string[] {
  return conversation.memberIds.filter((id) => roleOf(conversation, id) !== 'member');
}

function knowsAManager(messaging: Messaging, conversation: StoredConversation, userId: string): boolean {
  return managersOf(conversation).some((id) => messaging.world.areFriends(id, userId));
}

export const addJoinRoutes: SectionRoutes = (router, messaging) => {
  const { world, notify } = messaging;

  router.get('/api/conversations/search-groups', (ctx) => {
    signedIn(messaging, ctx);
    const query = (ctx.query.get('q') ?? '').trim().toLowerCase();
    if (query === '') return jsonReply(200, { groups: [] });
    const groups = [...world.conversations.values()]
      .filter((conversation) => conversation.group?.searchable === true)
      .filter((conversation) => conversation.name.toLowerCase().includes(query) || conversation.group?.joinCode === query)
      .slice(0, MAX_GROUP_HITS)
      .map((conversation) => ({
        id: conversation.id,
        name: conversation.name,
        avatarColor: conversation.group?.avatarColor ?? null,
        avatarUrl: conversation.group?.avatarUrl ?? null,
        joinCode: conversation.group?.joinCode ?? '',
        memberCount: conversation.memberIds.length,
      }));
    return jsonReply(200, { groups });
  });

  router.post('/api/conversations/join-by-code', (ctx) => {
    const me = signedIn(messaging, ctx);
    const body = bodyOf(ctx);
    const code = requiredText(body, 'code', 'code 必须是群号').trim();
    if (!/^\d{9}$/.test(code)) throw badRequest('INVALID_CODE', '群号是 9 位数字');
    const note = optionalText(body, 'message')?.trim();
    if (note !== undefined && [...note].length > MAX_JOIN_MESSAGE_LENGTH) throw badRequest('INVALID_MESSAGE', `申请理由最多 ${MAX_JOIN_MESSAGE_LENGTH} 个字`);
    const conversation = [...world.conversations.values()].find((candidate) => candidate.group?.joinCode === code);
    if (conversation === undefined) throw notFound('群聊不存在');
    if (conversation.memberIds.includes(me.id)) return jsonReply(200, { joined: true, conversation: conversationView(world, conversation, me.id) });
    if (knowsAManager(messaging, conversation, me.id)) {
      admitMembers(messaging, conversation, [me.id], `${me.name} 加入了群聊`);
      world.joinRequests = world.joinRequests.filter((request) => !(request.conversationId === conversation.id && request.userId === me.id));
      return jsonReply(200, { joined: true, conversation: conversationView(world, conversation, me.id) });
    }
    let request = world.joinRequests.find((candidate) => candidate.conversationId === conversation.id && candidate.userId === me.id);
    if (request === undefined) {
      request = { id: world.newId('jr'), conversationId: conversation.id, userId: me.id, createdAt: world.now() };
      world.joinRequests.push(request);
    }
    if (note === undefined || note === '') delete request.message;
    else request.message = note;
    notify.toUsers(managersOf(conversation), { type: 'conversation.join-request', request: joinRequestView(world, request) });
    return jsonReply(200, { joined: false, conversation: null });
  });

  router.get('/api/conversations/join-requests', (ctx) => {
    const me = signedIn(messaging, ctx);
    const requests = world.joinRequests
      .filter((request) => {
        const conversation = world.conversations.get(request.conversationId);
        return conversation !== undefined && managersOf(conversation).includes(me.id);
      })
      .map((request) => joinRequestView(world, request));
    return jsonReply(200, { requests });
  });

  router.get('/api/conversations/:conversationId/join-requests', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, MANAGERS);
    const requests = world.joinRequests.filter((request) => request.conversationId === conversation.id).map((request) => joinRequestView(world, request));
    return jsonReply(200, { requests });
  });

  const pendingRequest = (conversation: StoredConversation, requestId: string): StoredJoinRequest => {
    const request = world.joinRequests.find((candidate) => candidate.id === requestId && candidate.conversationId === conversation.id);
    if (request === undefined) throw notFound('入群申请不存在或已处理');
    return request;
  };

  router.post('/api/conversations/:conversationId/join-requests/:requestId/approve', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, MANAGERS);
    const request = pendingRequest(conversation, param(ctx, 'requestId'));
    world.joinRequests = world.joinRequests.filter((other) => other !== request);
    if (!conversation.memberIds.includes(request.userId) && world.user(request.userId) !== undefined) {
      admitMembers(messaging, conversation, [request.userId], `${me.name} 同意 ${nameOf(messaging, request.userId)} 加入了群聊`);
    }
    return jsonReply(200, { members: memberViews(world, conversation) });
  });

  router.post('/api/conversations/:conversationId/join-requests/:requestId/decline', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, MANAGERS);
    const request = pendingRequest(conversation, param(ctx, 'requestId'));
    world.joinRequests = world.joinRequests.filter((other) => other !== request);
    return jsonReply(200, ok);
  });
};
