// Group chats: creating one, its members and their roles, and the owner's and admins'
// settings. Roles: the owner does everything; admins manage members below them and the
// group's settings; members may invite and leave.
import { jsonReply, type RequestContext } from '../../http.js';
import {
  ANY_ROLE,
  MANAGERS,
  OWNER,
  existingUser,
  groupWithRole,
  signedIn,
  type Messaging,
  type SectionRoutes,
} from '../context.js';
import { badRequest, bodyOf, cleanName, forbidden, idList, isWholeNumber, notFound, ok, optionalText, param, requiredBoolean } from '../input.js';
import type { StoredConversation } from '../records.js';
import { conversationView, memberViews, roleOf, UNKNOWN_USER_NAME } from '../views.js';

const MAX_GROUP_NAME_LENGTH = 30;
const MAX_ANNOUNCEMENT_LENGTH = 1000;
const MAX_MUTE_SEC = 30 * 24 * 60 * 60;
const DEFAULT_NAME_PEOPLE = 3;
const GROUP_COLORS = ['#f59e0b', '#4f7cff', '#22a06b', '#e0588a', '#8b5cf6', '#0ea5e9'];

export function nameOf(messaging: Messaging, userId: string): string {
  return messaging.world.user(userId)?.name ?? UNKNOWN_USER_NAME;
}

function names(messaging: Messaging, ids: string[]): string {
  return ids.map((id) => nameOf(messaging, id)).join('、');
}

/** Adds members, tells everyone (the newcomers get the conversation) with a system line. */
export function admitMembers(messaging: Messaging, conversation: StoredConversation, newIds: string[], line: string): void {
  const { world, notify } = messaging;
  for (const id of newIds) {
    conversation.memberIds.push(id);
    // Newcomers start with the history read, so only what follows counts as unread.
    conversation.readSeq.set(id, conversation.nextSeq - 1);
  }
  const message = world.appendSystemMessage(conversation, line);
  notify.conversationUpsert(conversation);
  notify.messageNew(conversation, message);
}

/** Takes a member out, with the system line; the one who left gets `conversation.removed`. */
function dropMember(messaging: Messaging, conversation: StoredConversation, userId: string, line: string): void {
  const { world, notify } = messaging;
  conversation.memberIds = conversation.memberIds.filter((id) => id !== userId);
  conversation.group?.adminIds.delete(userId);
  conversation.group?.muteUntil.delete(userId);
  conversation.readSeq.delete(userId);
  conversation.pinnedBy.delete(userId);
  conversation.mutedBy.delete(userId);
  notify.conversationRemoved(conversation.id, [userId]);
  const message = world.appendSystemMessage(conversation, line);
  notify.conversationUpsert(conversation);
  notify.messageNew(conversation, message);
}

/** Who becomes owner when the owner leaves: the earliest-joined admin, else the earliest-joined member. */
function successorOf(conversation: StoredConversation, leavingId: string): string | undefined {
  const others = conversation.memberIds.filter((id) => id !== leavingId);
  return others.find((id) => conversation.group?.adminIds.has(id)) ?? others[0];
}

export const addGroupRoutes: SectionRoutes = (router, messaging) => {
  const { world, notify } = messaging;
  const changed = (conversation: StoredConversation, meId: string, line?: string) => {
    notify.conversationUpsert(conversation);
    if (line !== undefined) notify.messageNew(conversation, world.appendSystemMessage(conversation, line));
    return jsonReply(200, { conversation: conversationView(world, conversation, meId) });
  };
  const removeGroup = (conversation: StoredConversation, told: readonly string[]) => {
    world.conversations.delete(conversation.id);
    world.joinRequests = world.joinRequests.filter((request) => request.conversationId !== conversation.id);
    notify.conversationRemoved(conversation.id, [...told]);
  };
  const members = (conversation: StoredConversation) => jsonReply(200, { members: memberViews(world, conversation) });
  const memberOfPath = (conversation: StoredConversation, ctx: RequestContext) => {
    const userId = param(ctx, 'userId');
    if (!conversation.memberIds.includes(userId)) throw notFound('该用户不在群里');
    return userId;
  };

  router.post('/api/conversations/group', (ctx) => {
    const me = signedIn(messaging, ctx);
    const body = bodyOf(ctx);
    const others = idList(body.memberIds, 'memberIds').filter((id) => id !== me.id);
    for (const id of others) existingUser(messaging, id);
    if (others.length === 0) throw badRequest('INVALID_REQUEST', '至少选择一位成员');
    const given = optionalText(body, 'name')?.trim();
    const memberIds = [me.id, ...others];
    const name = given ? cleanName(given, MAX_GROUP_NAME_LENGTH, '群名称') : names(messaging, memberIds.slice(0, DEFAULT_NAME_PEOPLE));
    const conversation = world.createConversation({ type: 'group', name, memberIds });
    conversation.group = {
      ownerId: me.id,
      adminIds: new Set(),
      avatarColor: GROUP_COLORS[world.conversations.size % GROUP_COLORS.length] ?? '#f59e0b',
      avatarUrl: null,
      nameCustomized: Boolean(given),
      announcement: null,
      joinCode: world.newJoinCode(),
      searchable: false,
      muteAll: false,
      muteUntil: new Map(),
    };
    const message = world.appendSystemMessage(conversation, `${me.name} 邀请 ${names(messaging, others)} 加入了群聊`);
    notify.conversationUpsert(conversation);
    notify.messageNew(conversation, message);
    return jsonReply(200, { conversation: conversationView(world, conversation, me.id) });
  });

  router.get('/api/conversations/:conversationId/members', (ctx) => {
    const me = signedIn(messaging, ctx);
    return members(groupWithRole(messaging, ctx, me.id, ANY_ROLE));
  });

  router.post('/api/conversations/:conversationId/members', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, ANY_ROLE);
    const ids = idList(bodyOf(ctx).userIds, 'userIds');
    for (const id of ids) existingUser(messaging, id);
    const newIds = ids.filter((id) => !conversation.memberIds.includes(id));
    if (newIds.length > 0) admitMembers(messaging, conversation, newIds, `${me.name} 邀请 ${names(messaging, newIds)} 加入了群聊`);
    return members(conversation);
  });

  router.delete('/api/conversations/:conversationId/members/:userId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, ANY_ROLE);
    const userId = memberOfPath(conversation, ctx);
    if (userId === me.id) {
      if (conversation.group.ownerId === me.id) {
        const successor = successorOf(conversation, me.id);
        if (successor === undefined) {
          removeGroup(conversation, [me.id]);
          return jsonReply(200, ok);
        }
        conversation.group.ownerId = successor;
        conversation.group.adminIds.delete(successor);
        conversation.group.muteUntil.delete(successor);
      }
      dropMember(messaging, conversation, me.id, `${me.name} 退出了群聊`);
      return jsonReply(200, ok);
    }
    const myRole = roleOf(conversation, me.id);
    const theirRole = roleOf(conversation, userId);
    const allowed = myRole === 'owner' || (myRole === 'admin' && theirRole === 'member');
    if (!allowed) throw forbidden(myRole === 'member' ? '只有群主和管理员可以移除成员' : '管理员不能移除群主或其他管理员');
    dropMember(messaging, conversation, userId, `${me.name} 将 ${nameOf(messaging, userId)} 移出了群聊`);
    return jsonReply(200, ok);
  });

  router.add('PATCH', '/api/conversations/:conversationId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, MANAGERS);
    const name = cleanName(bodyOf(ctx).name, MAX_GROUP_NAME_LENGTH, '群名称');
    conversation.name = name;
    conversation.group.nameCustomized = true;
    return changed(conversation, me.id, `${me.name} 修改群名为“${name}”`);
  });

  router.delete('/api/conversations/:conversationId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, OWNER);
    removeGroup(conversation, conversation.memberIds);
    return jsonReply(200, ok);
  });

  for (const [method, making] of [
    ['PUT', true],
    ['DELETE', false],
  ] as const) {
    router.add(method, '/api/conversations/:conversationId/admins/:userId', (ctx) => {
      const me = signedIn(messaging, ctx);
      const conversation = groupWithRole(messaging, ctx, me.id, OWNER);
      const userId = memberOfPath(conversation, ctx);
      if (userId === conversation.group.ownerId) throw badRequest('INVALID_REQUEST', '群主不能设为管理员');
      if (making) conversation.group.adminIds.add(userId);
      else conversation.group.adminIds.delete(userId);
      notify.conversationUpsert(conversation);
      return members(conversation);
    });
  }

  router.post('/api/conversations/:conversationId/transfer-owner', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, OWNER);
    const toUserId = bodyOf(ctx).toUserId;
    if (typeof toUserId !== 'string' || !conversation.memberIds.includes(toUserId)) throw badRequest('INVALID_REQUEST', '新群主必须是群成员');
    if (toUserId === me.id) throw badRequest('INVALID_REQUEST', '你已经是群主了');
    conversation.group.ownerId = toUserId;
    conversation.group.adminIds.delete(toUserId);
    conversation.group.muteUntil.delete(toUserId);
    return changed(conversation, me.id, `${me.name} 将群主转让给了 ${nameOf(messaging, toUserId)}`);
  });

  router.add('PUT', '/api/conversations/:conversationId/announcement', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, MANAGERS);
    const text = optionalText(bodyOf(ctx), 'text')?.trim() ?? '';
    if ([...text].length > MAX_ANNOUNCEMENT_LENGTH) throw badRequest('INVALID_ANNOUNCEMENT', `群公告最多 ${MAX_ANNOUNCEMENT_LENGTH} 个字`);
    conversation.group.announcement = text === '' ? null : text;
    return changed(conversation, me.id);
  });

  router.add('PUT', '/api/conversations/:conversationId/avatar', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, MANAGERS);
    const uploadId = bodyOf(ctx).uploadId;
    if (uploadId === null || uploadId === undefined) {
      conversation.group.avatarUrl = null;
    } else {
      const upload = typeof uploadId === 'string' ? world.uploads.get(uploadId) : undefined;
      if (upload === undefined || !upload.mime.startsWith('image/')) throw badRequest('INVALID_UPLOAD', '群头像必须是已上传的图片');
      conversation.group.avatarUrl = upload.url;
    }
    return changed(conversation, me.id);
  });

  router.add('PUT', '/api/conversations/:conversationId/searchable', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, MANAGERS);
    const on = requiredBoolean(bodyOf(ctx), 'on');
    if (on && !conversation.group.nameCustomized) throw badRequest('NAME_NOT_SET', '请先设置群名称');
    conversation.group.searchable = on;
    return changed(conversation, me.id);
  });

  router.add('PUT', '/api/conversations/:conversationId/mute-all', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = groupWithRole(messaging, ctx, me.id, MANAGERS);
    const on = requiredBoolean(bodyOf(ctx), 'on');
    if (conversation.group.muteAll === on) return changed(conversation, me.id);
    conversation.group.muteAll = on;
    return changed(conversation, me.id, on ? `${me.name} 开启了全员禁言` : `${me.name} 关闭了全员禁言`);
  });

  for (const [method, muting] of [
    ['PUT', true],
    ['DELETE', false],
  ] as const) {
    router.add(method, '/api/conversations/:conversationId/members/:userId/mute', (ctx) => {
      const me = signedIn(messaging, ctx);
      const conversation = groupWithRole(messaging, ctx, me.id, MANAGERS);
      const userId = memberOfPath(conversation, ctx);
      const myRole = roleOf(conversation, me.id);
      const theirRole = roleOf(conversation, userId);
      if (userId === me.id || theirRole === 'owner' || (myRole === 'admin' && theirRole === 'admin')) {
        throw forbidden('不能禁言群主、自己或其他管理员');
      }
      if (muting) {
        const durationSec = bodyOf(ctx).durationSec;
        if (!isWholeNumber(durationSec) || durationSec < 1 || durationSec > MAX_MUTE_SEC) throw badRequest('INVALID_REQUEST', 'durationSec 必须在 1 秒到 30 天之间');
        conversation.group.muteUntil.set(userId, new Date(Date.now() + durationSec * 1000).toISOString());
      } else {
        conversation.group.muteUntil.delete(userId);
      }
      notify.conversationUpsert(conversation);
      return members(conversation);
    });
  }
};
