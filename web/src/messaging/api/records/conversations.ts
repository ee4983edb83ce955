// Conversations as I see them, group members, join requests and group search hits.

import { z } from 'zod';
import { flag, id, ifGiven, int, optional, orNull, text } from '../read/members';
import {
  givenOnly,
  maybe,
  quickFlag,
  quickId,
  quickInt,
  quickOf,
  quickOneOf,
  quickRecord,
  quickText,
  required,
  withQuickReading,
} from '../read/quick';
import { userSchema } from './users';

const CONVERSATION_TYPES = ['p2p', 'group'] as const;
const conversationTypeSchema = z.enum(CONVERSATION_TYPES);

export type ConversationType = z.output<typeof conversationTypeSchema>;

export const lastMessageSchema = z.object({
  /** Preview text. */
  text,
  at: text,
  senderId: id,
});

export type LastMessage = z.output<typeof lastMessageSchema>;

export const conversationSchema = z.object({
  id,
  type: conversationTypeSchema,
  /** Group name; for "p2p" a fallback only. */
  name: text,
  /** p2p only: the other participant. */
  peer: optional(userSchema),
  lastMessage: optional(lastMessageSchema),
  unread: int,
  myLastReadSeq: int,
  peerLastReadSeq: int,
  createdAt: text,
  pinned: flag,
  muted: flag,
  mentioned: flag,
  // Group conversations only:
  memberCount: ifGiven(int),
  ownerId: ifGiven(id),
  avatarColor: optional(text),
  /** Custom group avatar, may be server-relative; null means the default avatar. */
  avatarUrl: optional(text),
  nameCustomized: ifGiven(flag),
  announcement: optional(text),
  /** Nine-digit join code. */
  joinCode: optional(text),
  searchable: ifGiven(flag),
  /** Only the owner and admins may speak. */
  muteAll: ifGiven(flag),
  /** I am muted in this group while this time lies in the future. */
  myMuteUntil: optional(text),
});

withQuickReading(lastMessageSchema, quickRecord({ text: required(quickText), at: required(quickText), senderId: required(quickId) }));

// A list of thousands of conversations is read member by member where each record is plain.
withQuickReading(
  conversationSchema,
  quickRecord({
    id: required(quickId),
    type: required(quickOneOf(CONVERSATION_TYPES)),
    name: required(quickText),
    peer: maybe(quickOf(userSchema)),
    lastMessage: maybe(quickOf(lastMessageSchema)),
    unread: required(quickInt),
    myLastReadSeq: required(quickInt),
    peerLastReadSeq: required(quickInt),
    createdAt: required(quickText),
    pinned: required(quickFlag),
    muted: required(quickFlag),
    mentioned: required(quickFlag),
    memberCount: givenOnly(quickInt),
    ownerId: givenOnly(quickId),
    avatarColor: maybe(quickText),
    avatarUrl: maybe(quickText),
    nameCustomized: givenOnly(quickFlag),
    announcement: maybe(quickText),
    joinCode: maybe(quickText),
    searchable: givenOnly(quickFlag),
    muteAll: givenOnly(quickFlag),
    myMuteUntil: maybe(quickText),
  }),
);

export type Conversation = z.output<typeof conversationSchema>;

const memberRoleSchema = z.enum(['owner', 'admin', 'member']);

export type MemberRole = z.output<typeof memberRoleSchema>;

export const memberSchema = userSchema.extend({
  role: memberRoleSchema,
  /** Muted while this time lies in the future. */
  muteUntil: orNull(text),
});

export type Member = z.output<typeof memberSchema>;

export const joinRequestConversationSchema = z.object({
  id,
  name: text,
  avatarColor: optional(text),
  avatarUrl: optional(text),
});

export type JoinRequestConversation = z.output<typeof joinRequestConversationSchema>;

export const joinRequestSchema = z.object({
  id,
  conversationId: id,
  user: userSchema,
  message: optional(text),
  createdAt: text,
  /** Only in the all-groups list. */
  conversation: optional(joinRequestConversationSchema),
});

export type JoinRequest = z.output<typeof joinRequestSchema>;

export const groupSearchHitSchema = z.object({
  id,
  name: text,
  avatarColor: optional(text),
  avatarUrl: optional(text),
  joinCode: text,
  memberCount: int,
});

export type GroupSearchHit = z.output<typeof groupSearchHitSchema>;
