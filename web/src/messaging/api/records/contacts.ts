// Friend requests and the tags on friends and conversations.

import { z } from 'zod';
import { id, idListMap, int, optional, text } from '../read/members';
import { userSchema } from './users';

export const friendRequestSchema = z.object({
  id,
  from: userSchema,
  to: userSchema,
  /** Greeting text. */
  message: optional(text),
});

export type FriendRequest = z.output<typeof friendRequestSchema>;

const tagSchema = z.object({
  id,
  name: text,
  /** 1-based position. */
  sortOrder: int,
});

export const friendGroupSchema = tagSchema;
export const conversationGroupSchema = tagSchema;

export type FriendGroup = z.output<typeof friendGroupSchema>;
export type ConversationGroup = z.output<typeof conversationGroupSchema>;

export const groupAssignmentsSchema = idListMap;

/** Friend id -> ids of the friend groups it carries. */
export type FriendGroupAssignments = z.output<typeof groupAssignmentsSchema>;

/** Conversation id -> ids of the conversation groups it carries. */
export type ConversationGroupAssignments = z.output<typeof groupAssignmentsSchema>;
