// Discussion rooms: a lobby of live rooms, the history of ended ones, joining by id or code,
// the room's chat, and signals relayed between its people in the order they arrive. Private
// rooms admit only the host, the invited and those who entered the code.
import { jsonReply } from '../../http.js';
import { existingUser, signedIn, type Messaging, type SectionRoutes } from '../context.js';
import { badRequest, bodyOf, cleanName, conflict, forbidden, idList, notFound, ok, param, requiredText } from '../input.js';
import type { StoredDiscussion } from '../records.js';
import { discussionView, userRef } from '../views.js';

const TYPES = ['meeting', 'game', 'study', 'chat', 'other'] as const;
const MAX_TITLE_LENGTH = 40;
const MAX_TEXT_LENGTH = 2000;

function newCode(messaging: Messaging): string {
  const taken = new Set([...messaging.world.discussions.values()].map((room) => room.code));
  for (;;) {
    const code = String(100_000 + Math.floor(Math.random() * 900_000));
    if (!taken.has(code)) return code;
  }
}

function mayEnter(room: StoredDiscussion, userId: string): boolean {
  return room.visibility === 'public' || room.hostId === userId || room.admittedIds.has(userId) || room.everInsideIds.has(userId);
}

/** Closes the room for everyone inside. */
export function endDiscussion(messaging: Messaging, room: StoredDiscussion): void {
  if (room.status === 'ended') return;
  const inside = room.participantIds;
  room.status = 'ended';
  room.endedAt = messaging.world.now();
  room.participantIds = [];
  messaging.notify.toUsers(inside, { type: 'discussion.ended', discussionId: room.id });
}

/** Takes a person out of the room; the last one out ends it. */
export function leaveDiscussion(messaging: Messaging, room: StoredDiscussion, userId: string): void {
  if (!room.participantIds.includes(userId)) return;
  room.participantIds = room.participantIds.filter((id) => id !== userId);
  messaging.notify.toUsers(room.participantIds, { type: 'discussion.member-left', discussionId: room.id, userId });
  if (room.participantIds.length === 0) endDiscussion(messaging, room);
}

export const addDiscussionRoutes: SectionRoutes = (router, messaging) => {
  const { world, notify } = messaging;
  const roomOfPath = (userId: string, id: string): StoredDiscussion => {
    const room = world.discussions.get(id);
    if (room === undefined || !mayEnter(room, userId)) throw notFound('讨论不存在');
    return room;
  };
  const insideRoom = (userId: string, id: string): StoredDiscussion => {
    const room = roomOfPath(userId, id);
    if (room.status !== 'live') throw conflict('DISCUSSION_ENDED', '讨论已结束');
    if (!room.participantIds.includes(userId)) throw forbidden('你不在这个讨论里', 'NOT_IN_ROOM');
    return room;
  };
  const newestFirst = (a: StoredDiscussion, b: StoredDiscussion) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0);

  router.get('/api/discussions', (ctx) => {
    const me = signedIn(messaging, ctx);
    const rooms = [...world.discussions.values()].filter((room) => room.status === 'live' && mayEnter(room, me.id)).sort(newestFirst);
    return jsonReply(200, { discussions: rooms.map((room) => discussionView(world, room)) });
  });

  router.get('/api/discussions/history', (ctx) => {
    const me = signedIn(messaging, ctx);
    const rooms = [...world.discussions.values()]
      .filter((room) => room.status === 'ended' && (room.hostId === me.id || room.everInsideIds.has(me.id)))
      .sort((a, b) => ((a.endedAt ?? '') < (b.endedAt ?? '') ? 1 : -1));
    return jsonReply(200, { discussions: rooms.map((room) => discussionView(world, room)) });
  });

  router.post('/api/discussions', (ctx) => {
    const me = signedIn(messaging, ctx);
    const body = bodyOf(ctx);
    const title = cleanName(body.title, MAX_TITLE_LENGTH, '讨论主题');
    const type = body.type ?? 'other';
    if (!(TYPES as readonly unknown[]).includes(type)) throw badRequest('INVALID_REQUEST', 'type 不是已知的讨论类型');
    const visibility = body.visibility ?? 'public';
    if (visibility !== 'public' && visibility !== 'private') throw badRequest('INVALID_REQUEST', 'visibility 必须是 public 或 private');
    const room: StoredDiscussion = {
      id: world.newId('d'),
      title,
      type: type as StoredDiscussion['type'],
      visibility,
      status: 'live',
      hostId: me.id,
      code: newCode(messaging),
      participantIds: [],
      everInsideIds: new Set(),
      admittedIds: new Set(),
      messages: [],
      createdAt: world.now(),
      endedAt: null,
    };
    world.discussions.set(room.id, room);
    return jsonReply(201, { discussion: discussionView(world, room) });
  });

  router.post('/api/discussions/join-by-code', (ctx) => {
    const me = signedIn(messaging, ctx);
    const code = requiredText(bodyOf(ctx), 'code', 'code 必须是讨论码').trim();
    if (!/^\d{1,12}$/.test(code)) throw badRequest('INVALID_CODE', '讨论码只能是数字');
    const room = [...world.discussions.values()].find((candidate) => candidate.code === code && candidate.status === 'live');
    if (room === undefined) throw notFound('讨论不存在或已结束');
    room.admittedIds.add(me.id);
    return jsonReply(200, { discussion: discussionView(world, room) });
  });

  router.post('/api/discussions/:discussionId/join', (ctx) => {
    const me = signedIn(messaging, ctx);
    const room = roomOfPath(me.id, param(ctx, 'discussionId'));
    if (room.status !== 'live') throw conflict('DISCUSSION_ENDED', '讨论已结束');
    if (!room.participantIds.includes(me.id)) {
      notify.toUsers(room.participantIds, { type: 'discussion.member-joined', discussionId: room.id, user: userRef(world, me.id) });
      room.participantIds.push(me.id);
      room.everInsideIds.add(me.id);
    }
    const participants = room.participantIds.filter((id) => id !== me.id).map((id) => userRef(world, id));
    return jsonReply(200, { discussion: discussionView(world, room), participants });
  });

  router.post('/api/discussions/:discussionId/leave', (ctx) => {
    const me = signedIn(messaging, ctx);
    leaveDiscussion(messaging, roomOfPath(me.id, param(ctx, 'discussionId')), me.id);
    return jsonReply(200, ok);
  });

  router.post('/api/discussions/:discussionId/end', (ctx) => {
    const me = signedIn(messaging, ctx);
    const room = roomOfPath(me.id, param(ctx, 'discussionId'));
    if (room.hostId !== me.id) throw forbidden('只有主持人可以结束讨论');
    endDiscussion(messaging, room);
    return jsonReply(200, ok);
  });

  router.post('/api/discussions/:discussionId/invite', (ctx) => {
    const me = signedIn(messaging, ctx);
    const room = insideRoom(me.id, param(ctx, 'discussionId'));
    const userIds = idList(bodyOf(ctx).userIds, 'userIds').filter((id) => id !== me.id);
    for (const id of userIds) existingUser(messaging, id);
    for (const id of userIds) {
      room.admittedIds.add(id);
      notify.toUser(id, { type: 'discussion.invite', discussion: { id: room.id, title: room.title }, from: userRef(world, me.id) });
    }
    return jsonReply(200, ok);
  });

  router.post('/api/discussions/:discussionId/signal', (ctx) => {
    const me = signedIn(messaging, ctx);
    const room = insideRoom(me.id, param(ctx, 'discussionId'));
    const body = bodyOf(ctx);
    const to = requiredText(body, 'to', 'to 必须是用户 id');
    if (!room.participantIds.includes(to) || to === me.id) throw notFound('对方不在这个讨论里');
    const data = body.data;
    if (typeof data !== 'object' || data === null || Array.isArray(data)) throw badRequest('INVALID_SIGNAL', 'data 必须是对象');
    notify.toUser(to, { type: 'discussion.signal', discussionId: room.id, from: me.id, data });
    return jsonReply(200, ok);
  });

  router.post('/api/discussions/:discussionId/messages', (ctx) => {
    const me = signedIn(messaging, ctx);
    const room = insideRoom(me.id, param(ctx, 'discussionId'));
    const text = requiredText(bodyOf(ctx), 'text', 'text 必须是文本').trim();
    if (text === '') throw badRequest('EMPTY_MESSAGE', '不能发送空白消息');
    if ([...text].length > MAX_TEXT_LENGTH) throw badRequest('TEXT_TOO_LONG', `消息最多 ${MAX_TEXT_LENGTH} 个字`);
    const message = { id: world.newId('dm'), senderId: me.id, text, createdAt: world.now() };
    room.messages.push(message);
    notify.toUsers(room.participantIds, { type: 'discussion.message', discussionId: room.id, message });
    return jsonReply(201, { message });
  });

  router.get('/api/discussions/:discussionId/messages', (ctx) => {
    const me = signedIn(messaging, ctx);
    const room = roomOfPath(me.id, param(ctx, 'discussionId'));
    return jsonReply(200, { messages: room.messages });
  });
};
