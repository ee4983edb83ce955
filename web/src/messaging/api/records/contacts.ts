// Friend requests and the tags on friends and conversations.

import type { User } from './users';

export interface FriendRequest {
  id: string;
  from: User;
  to: User;
  /** Greeting text. */
  message?: string | null;
}

export interface FriendGroup {
  id: string;
  name: string;
  /** 1-based position. */
  sortOrder: number;
}

export interface ConversationGroup {
  id: string;
  name: string;
  /** 1-based position. */
  sortOrder: number;
}

/** Friend id -> ids of the friend groups it carries. */
export type FriendGroupAssignments = Record<string, string[]>;

/** Conversation id -> ids of the conversation groups it carries. */
export type ConversationGroupAssignments = Record<string, string[]>;
