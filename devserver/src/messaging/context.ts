// What every section's routes work with, and the access checks they share.
import { requireUser } from '../auth.js';
import type { RequestContext } from '../http.js';
import type { StoredUser } from '../model.js';
import type { Router } from '../router.js';
import type { DevState } from '../state.js';
import type { Notifier } from './events.js';
import type { TurnRelay } from './turn-credentials.js';
import { forbidden, notFound, param } from './input.js';
import type { MemberRole, StoredConversation, StoredMessage } from './records.js';
import { roleOf } from './views.js';
import type { MessagingWorld } from './world.js';

export interface Messaging {
  state: DevState;
  world: MessagingWorld;
  notify: Notifier;
  /** The TURN relay whose credentials /api/turn-credentials hands out, if one is configured. */
  turn?: TurnRelay;
}

export type SectionRoutes = (router: Router, messaging: Messaging) => void;

export function signedIn(messaging: Messaging, ctx: RequestContext): StoredUser {
  return requireUser(messaging.state, ctx.headers);
}

export function existingUser(messaging: Messaging, userId: string): StoredUser {
  const user = messaging.world.user(userId);
  if (user === undefined) throw notFound('用户不存在');
  return user;
}

/** A conversation the user belongs to; an unknown one and one of others look alike. */
export function memberConversation(messaging: Messaging, userId: string, conversationId: string): StoredConversation {
  const conversation = messaging.world.conversations.get(conversationId);
  if (conversation === undefined || !conversation.memberIds.includes(userId)) throw notFound('会话不存在');
  return conversation;
}

export function conversationOfPath(messaging: Messaging, ctx: RequestContext, userId: string): StoredConversation {
  return memberConversation(messaging, userId, param(ctx, 'conversationId'));
}

/** A group the user belongs to with one of the given roles. */
export function groupWithRole(
  messaging: Messaging,
  ctx: RequestContext,
  userId: string,
  roles: readonly MemberRole[],
): StoredConversation & { group: NonNullable<StoredConversation['group']> } {
  const conversation = conversationOfPath(messaging, ctx, userId);
  if (conversation.group === undefined) throw forbidden('这不是群聊', 'NOT_A_GROUP');
  const role = roleOf(conversation, userId);
  if (role === undefined || !roles.includes(role)) throw forbidden(roles.includes('admin') ? '只有群主和管理员可以这样做' : '只有群主可以这样做');
  return conversation as StoredConversation & { group: NonNullable<StoredConversation['group']> };
}

export const ANY_ROLE: readonly MemberRole[] = ['owner', 'admin', 'member'];
export const MANAGERS: readonly MemberRole[] = ['owner', 'admin'];
export const OWNER: readonly MemberRole[] = ['owner'];

export function messageOfPath(conversation: StoredConversation, ctx: RequestContext): StoredMessage {
  const message = conversation.messages.find((candidate) => candidate.id === param(ctx, 'messageId'));
  if (message === undefined) throw notFound('消息不存在');
  return message;
}
