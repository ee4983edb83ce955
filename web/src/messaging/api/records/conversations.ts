// Conversations as I see them, group members, join requests and group search hits.

import type { User } from './users';

export type ConversationType = 'p2p' | 'group';

export interface LastMessage {
  /** Preview text. */
  text: string;
  at: string;
  senderId: string;
}

export interface Conversation {
  id: string;
  type: ConversationType;
  /** Group name; for "p2p" a fallback only. */
  name: string;
  /** p2p only: the other participant. */
  peer?: User | null;
  lastMessage?: LastMessage | null;
  unread: number;
  myLastReadSeq: number;
  peerLastReadSeq: number;
  createdAt: string;
  pinned: boolean;
  muted: boolean;
  mentioned: boolean;
  // Group conversations only:
  memberCount?: number;
  ownerId?: string;
  avatarColor?: string | null;
  /** Custom group avatar, may be server-relative; null means the default avatar. */
  avatarUrl?: string | null;
  nameCustomized?: boolean;
  announcement?: string | null;
  /** Nine-digit join code. */
  joinCode?: string | null;
  searchable?: boolean;
  /** Only the owner and admins may speak. */
  muteAll?: boolean;
  /** I am muted in this group while this time lies in the future. */
  myMuteUntil?: string | null;
}

export type MemberRole = 'owner' | 'admin' | 'member';

export interface Member extends User {
  role: MemberRole;
  /** Muted while this time lies in the future. */
  muteUntil: string | null;
}

export interface JoinRequestConversation {
  id: string;
  name: string;
  avatarColor?: string | null;
  avatarUrl?: string | null;
}

export interface JoinRequest {
  id: string;
  conversationId: string;
  user: User;
  message?: string | null;
  createdAt: string;
  /** Only in the all-groups list. */
  conversation?: JoinRequestConversation | null;
}

export interface GroupSearchHit {
  id: string;
  name: string;
  avatarColor?: string | null;
  avatarUrl?: string | null;
  joinCode: string;
  memberCount: number;
}
