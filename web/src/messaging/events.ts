// Live events: one JSON object per WebSocket text message, told apart by `type`. The socket
// client adds three of its own (connection, reconnected, auth-expired). Events of any other
// type are passed on unchanged too, so a consumer's switch needs a default branch.

import type {
  CallKind,
  CallSignal,
  Conversation,
  DiscussionMessage,
  DiscussionSignal,
  FriendRequest,
  JoinRequest,
  Message,
  MessageReaction,
  MomentPost,
  User,
  UserRef,
} from './api/records';

// Made by the client, never sent by the server.

/** `online` is true on every open, false on every close (also of a socket that never opened). */
export interface ConnectionEvent {
  type: 'connection';
  online: boolean;
}

/** On every open, right after `connection` true, the first open included. */
export interface ReconnectedEvent {
  type: 'reconnected';
}

/** The server closed with the session-expired code; the client no longer reconnects. */
export interface AuthExpiredEvent {
  type: 'auth-expired';
}

export type ClientEvent = ConnectionEvent | ReconnectedEvent | AuthExpiredEvent;

// Messages and conversations.

export interface MessageNewEvent {
  type: 'message.new';
  message: Message;
  /** As the receiver now sees it: new lastMessage, unread and mentioned. */
  conversation: Conversation;
  /** The id with which the sender sent it. */
  clientId?: string | null;
}

export interface ConversationReadEvent {
  type: 'conversation.read';
  conversationId: string;
  /** Who read. */
  userId: string;
  /** Read up to this seq. */
  seq: number;
}

export interface ConversationUpsertEvent {
  type: 'conversation.upsert';
  conversation: Conversation;
}

/** Dissolved, left or removed from. */
export interface ConversationRemovedEvent {
  type: 'conversation.removed';
  conversationId: string;
}

export interface ConversationJoinRequestEvent {
  type: 'conversation.join-request';
  request: JoinRequest;
}

export interface MessagePinnedEvent {
  type: 'message.pinned';
  conversationId: string;
  /** Carries its `pinned`. */
  message: Message;
}

export interface MessageUnpinnedEvent {
  type: 'message.unpinned';
  conversationId: string;
  messageId: string;
}

/** The whole new record, for example after a recall. */
export interface MessageUpdatedEvent {
  type: 'message.updated';
  conversationId: string;
  message: Message;
}

export interface MessageReactionEvent {
  type: 'message.reaction';
  conversationId: string;
  messageId: string;
  /** The complete new list. */
  reactions: MessageReaction[];
}

export interface TypingEvent {
  type: 'typing';
  conversationId: string;
  userId: string;
}

// Contacts and users.

/** A request addressed to me. */
export interface FriendRequestEvent {
  type: 'friend.request';
  request: FriendRequest;
}

export interface FriendAcceptedEvent {
  type: 'friend.accepted';
  friend: User;
  /** The new one-to-one conversation. */
  conversation: Conversation;
}

/** One of my outgoing requests was accepted or declined by the other side. */
export interface FriendRequestHandledEvent {
  type: 'friend.request.handled';
  requestId: string;
}

export interface FriendRemovedEvent {
  type: 'friend.removed';
  userId: string;
}

export interface PresenceEvent {
  type: 'presence';
  userId: string;
  online: boolean;
}

export interface UserUpdatedEvent {
  type: 'user.updated';
  user: User;
}

/** Its payload is not read: every avatar reloads. */
export interface UserAvatarUpdatedEvent {
  type: 'user.avatar-updated';
}

export interface MomentNewEvent {
  type: 'moment.new';
  post: MomentPost;
}

// Calls.

export interface CallInviteEvent {
  type: 'call.invite';
  call: { id: string; conversationId: string; kind: CallKind };
  from: UserRef;
}

export interface CallAcceptedEvent {
  type: 'call.accepted';
  callId: string;
}

export interface CallSignalEvent {
  type: 'call.signal';
  callId: string;
  data: CallSignal;
}

export type CallEndReason = 'hangup' | 'declined' | 'canceled' | 'timeout' | 'failed';

export interface CallEndedEvent {
  type: 'call.ended';
  callId: string;
  reason: CallEndReason;
}

// Discussion rooms.

export interface DiscussionInviteEvent {
  type: 'discussion.invite';
  discussion: { id: string; title: string };
  from: UserRef;
}

export interface DiscussionMemberJoinedEvent {
  type: 'discussion.member-joined';
  discussionId: string;
  user: UserRef;
}

export interface DiscussionMemberLeftEvent {
  type: 'discussion.member-left';
  discussionId: string;
  userId: string;
}

export interface DiscussionSignalEvent {
  type: 'discussion.signal';
  discussionId: string;
  /** The sender's user id. */
  from: string;
  data: DiscussionSignal;
}

export interface DiscussionMessageEvent {
  type: 'discussion.message';
  discussionId: string;
  message: DiscussionMessage;
}

export interface DiscussionEndedEvent {
  type: 'discussion.ended';
  discussionId: string;
}

export type ServerEvent =
  | MessageNewEvent
  | ConversationReadEvent
  | FriendRequestEvent
  | FriendAcceptedEvent
  | FriendRequestHandledEvent
  | FriendRemovedEvent
  | PresenceEvent
  | UserUpdatedEvent
  | UserAvatarUpdatedEvent
  | ConversationUpsertEvent
  | ConversationRemovedEvent
  | ConversationJoinRequestEvent
  | MessagePinnedEvent
  | MessageUnpinnedEvent
  | MessageUpdatedEvent
  | MessageReactionEvent
  | TypingEvent
  | MomentNewEvent
  | CallInviteEvent
  | CallAcceptedEvent
  | CallSignalEvent
  | CallEndedEvent
  | DiscussionInviteEvent
  | DiscussionMemberJoinedEvent
  | DiscussionMemberLeftEvent
  | DiscussionSignalEvent
  | DiscussionMessageEvent
  | DiscussionEndedEvent;

export type WsEvent = ServerEvent | ClientEvent;

export type WsEventType = WsEvent['type'];

export type WsEventListener = (event: WsEvent) => void;

/** A message's text as an event, or null when it is not a JSON object with a text `type`. */
export function parseWsEvent(data: unknown): WsEvent | null {
  if (typeof data !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(data);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  return typeof (value as { type?: unknown }).type === 'string' ? (value as WsEvent) : null;
}
