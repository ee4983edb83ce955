// Live events: one JSON object per WebSocket text message, told apart by `type`. The socket
// client adds three of its own (connection, reconnected, auth-expired). Events of any other
// type are passed on unchanged too, so a consumer's switch needs a default branch. An event of
// a known type is read by its schema first; one that cannot be read is dropped.

import { z } from 'zod';
import { flag, id, int, listOf, optional, text } from './api/read/members';
import { readRecord } from './api/read/reader';
import { callSignalSchema, discussionMessageSchema, discussionSignalSchema, invitedCallSchema } from './api/records/calls';
import { friendRequestSchema } from './api/records/contacts';
import { conversationSchema, joinRequestSchema } from './api/records/conversations';
import { messageReactionSchema, messageSchema } from './api/records/messages';
import { momentPostSchema } from './api/records/moments';
import { userRefSchema, userSchema } from './api/records/users';

function event<T extends string, S extends z.ZodRawShape>(type: T, payload: S) {
  return z.object({ type: z.literal(type), ...payload });
}

// Made by the client, never sent by the server.

const connectionEvent = event('connection', { online: flag });
const reconnectedEvent = event('reconnected', {});
const authExpiredEvent = event('auth-expired', {});

/** `online` is true on every open, false on every close (also of a socket that never opened). */
export type ConnectionEvent = z.output<typeof connectionEvent>;

/** On every open, right after `connection` true, the first open included. */
export type ReconnectedEvent = z.output<typeof reconnectedEvent>;

/** The server closed with the session-expired code; the client no longer reconnects. */
export type AuthExpiredEvent = z.output<typeof authExpiredEvent>;

const clientEvents = [connectionEvent, reconnectedEvent, authExpiredEvent] as const;

export type ClientEvent = z.output<(typeof clientEvents)[number]>;

// Messages and conversations.

const messageNewEvent = event('message.new', {
  message: messageSchema,
  /** As the receiver now sees it: new lastMessage, unread and mentioned. */
  conversation: conversationSchema,
  /** The id with which the sender sent it. */
  clientId: optional(id),
});

export type MessageNewEvent = z.output<typeof messageNewEvent>;

const conversationReadEvent = event('conversation.read', {
  conversationId: id,
  /** Who read. */
  userId: id,
  /** Read up to this seq. */
  seq: int,
});

export type ConversationReadEvent = z.output<typeof conversationReadEvent>;

const conversationUpsertEvent = event('conversation.upsert', { conversation: conversationSchema });

export type ConversationUpsertEvent = z.output<typeof conversationUpsertEvent>;

const conversationRemovedEvent = event('conversation.removed', { conversationId: id });

/** Dissolved, left or removed from. */
export type ConversationRemovedEvent = z.output<typeof conversationRemovedEvent>;

const conversationJoinRequestEvent = event('conversation.join-request', { request: joinRequestSchema });

export type ConversationJoinRequestEvent = z.output<typeof conversationJoinRequestEvent>;

const messagePinnedEvent = event('message.pinned', {
  conversationId: id,
  /** Carries its `pinned`. */
  message: messageSchema,
});

export type MessagePinnedEvent = z.output<typeof messagePinnedEvent>;

const messageUnpinnedEvent = event('message.unpinned', { conversationId: id, messageId: id });

export type MessageUnpinnedEvent = z.output<typeof messageUnpinnedEvent>;

const messageUpdatedEvent = event('message.updated', { conversationId: id, message: messageSchema });

/** The whole new record, for example after a recall. */
export type MessageUpdatedEvent = z.output<typeof messageUpdatedEvent>;

const messageReactionEvent = event('message.reaction', {
  conversationId: id,
  messageId: id,
  /** The complete new list. */
  reactions: listOf('messageReaction', messageReactionSchema),
});

export type MessageReactionEvent = z.output<typeof messageReactionEvent>;

const typingEvent = event('typing', { conversationId: id, userId: id });

export type TypingEvent = z.output<typeof typingEvent>;

// Contacts and users.

const friendRequestEvent = event('friend.request', { request: friendRequestSchema });

/** A request addressed to me. */
export type FriendRequestEvent = z.output<typeof friendRequestEvent>;

const friendAcceptedEvent = event('friend.accepted', {
  friend: userSchema,
  /** The new one-to-one conversation. */
  conversation: conversationSchema,
});

export type FriendAcceptedEvent = z.output<typeof friendAcceptedEvent>;

const friendRequestHandledEvent = event('friend.request.handled', { requestId: id });

/** One of my outgoing requests was accepted or declined by the other side. */
export type FriendRequestHandledEvent = z.output<typeof friendRequestHandledEvent>;

const friendRemovedEvent = event('friend.removed', { userId: id });

export type FriendRemovedEvent = z.output<typeof friendRemovedEvent>;

const presenceEvent = event('presence', { userId: id, online: flag });

export type PresenceEvent = z.output<typeof presenceEvent>;

const userUpdatedEvent = event('user.updated', { user: userSchema });

export type UserUpdatedEvent = z.output<typeof userUpdatedEvent>;

const userAvatarUpdatedEvent = event('user.avatar-updated', {});

/** Its payload is not read: every avatar reloads. */
export type UserAvatarUpdatedEvent = z.output<typeof userAvatarUpdatedEvent>;

const momentNewEvent = event('moment.new', { post: momentPostSchema });

export type MomentNewEvent = z.output<typeof momentNewEvent>;

// Calls.

const callInviteEvent = event('call.invite', { call: invitedCallSchema, from: userRefSchema });

export type CallInviteEvent = z.output<typeof callInviteEvent>;

const callAcceptedEvent = event('call.accepted', { callId: id });

export type CallAcceptedEvent = z.output<typeof callAcceptedEvent>;

const callSignalEvent = event('call.signal', { callId: id, data: callSignalSchema });

export type CallSignalEvent = z.output<typeof callSignalEvent>;

const callEndReasonSchema = z.enum(['hangup', 'declined', 'canceled', 'timeout', 'failed']);

export type CallEndReason = z.output<typeof callEndReasonSchema>;

const callEndedEvent = event('call.ended', {
  callId: id,
  /** Null for a reason outside the known ones: the call still ends, without a text. */
  reason: callEndReasonSchema.nullable().catch(null),
});

export type CallEndedEvent = z.output<typeof callEndedEvent>;

// Discussion rooms.

const discussionInviteEvent = event('discussion.invite', {
  discussion: z.object({ id, title: text }),
  from: userRefSchema,
});

export type DiscussionInviteEvent = z.output<typeof discussionInviteEvent>;

const discussionMemberJoinedEvent = event('discussion.member-joined', { discussionId: id, user: userRefSchema });

export type DiscussionMemberJoinedEvent = z.output<typeof discussionMemberJoinedEvent>;

const discussionMemberLeftEvent = event('discussion.member-left', { discussionId: id, userId: id });

export type DiscussionMemberLeftEvent = z.output<typeof discussionMemberLeftEvent>;

const discussionSignalEvent = event('discussion.signal', {
  discussionId: id,
  /** The sender's user id. */
  from: id,
  data: discussionSignalSchema,
});

export type DiscussionSignalEvent = z.output<typeof discussionSignalEvent>;

const discussionMessageEvent = event('discussion.message', { discussionId: id, message: discussionMessageSchema });

export type DiscussionMessageEvent = z.output<typeof discussionMessageEvent>;

const discussionEndedEvent = event('discussion.ended', { discussionId: id });

export type DiscussionEndedEvent = z.output<typeof discussionEndedEvent>;

const serverEvents = [
  messageNewEvent,
  conversationReadEvent,
  friendRequestEvent,
  friendAcceptedEvent,
  friendRequestHandledEvent,
  friendRemovedEvent,
  presenceEvent,
  userUpdatedEvent,
  userAvatarUpdatedEvent,
  conversationUpsertEvent,
  conversationRemovedEvent,
  conversationJoinRequestEvent,
  messagePinnedEvent,
  messageUnpinnedEvent,
  messageUpdatedEvent,
  messageReactionEvent,
  typingEvent,
  momentNewEvent,
  callInviteEvent,
  callAcceptedEvent,
  callSignalEvent,
  callEndedEvent,
  discussionInviteEvent,
  discussionMemberJoinedEvent,
  discussionMemberLeftEvent,
  discussionSignalEvent,
  discussionMessageEvent,
  discussionEndedEvent,
] as const;

export type ServerEvent = z.output<(typeof serverEvents)[number]>;

export type WsEvent = ServerEvent | ClientEvent;

export type WsEventType = WsEvent['type'];

export type WsEventListener = (event: WsEvent) => void;

// A map, not an object: an event's type must never reach an inherited member.
const schemaOfType = new Map<string, z.ZodType<WsEvent>>(
  [...serverEvents, ...clientEvents].map((schema) => [schema.shape.type.value, schema]),
);

/**
 * A message's text as an event, or null when it is not a JSON object with a text `type` or an
 * event of a known type that cannot be read.
 */
export function parseWsEvent(data: unknown): WsEvent | null {
  if (typeof data !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(data);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const { type } = value as { type?: unknown };
  if (typeof type !== 'string') return null;
  const schema = schemaOfType.get(type);
  return schema ? readRecord(type, schema, value) : (value as WsEvent);
}
