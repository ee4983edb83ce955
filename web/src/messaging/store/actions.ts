// Every change of the chat state is one of these actions.

import type {
  Conversation,
  ConversationGroup,
  ConversationGroupAssignments,
  FriendGroup,
  FriendGroupAssignments,
  FriendRequest,
  JoinRequest,
  Member,
  Message,
  MessageReaction,
  User,
} from '../api';
import type { ConnectionStatus } from './state';

export interface ContactLists {
  friends: User[];
  groups: FriendGroup[];
  assignments: FriendGroupAssignments;
  convGroups: ConversationGroup[];
  convAssignments: ConversationGroupAssignments;
  incoming: FriendRequest[];
  outgoing: FriendRequest[];
  conversations: Conversation[];
}

/** The friend requests held when a refresh asked for its lists. */
export interface HeldRequests {
  incoming: readonly FriendRequest[];
  outgoing: readonly FriendRequest[];
}

type LoadingAction =
  | ({ type: 'BOOTSTRAP'; me: User } & ContactLists)
  | ({ type: 'REFRESH'; requestsBefore?: HeldRequests } & ContactLists)
  | { type: 'CONNECTION'; status: ConnectionStatus }
  | { type: 'SELECT_CONV'; id: string | null }
  | { type: 'USERS_UPSERT'; users: ReadonlyArray<User | null | undefined> }
  | { type: 'PRESENCE'; userId: string; online: boolean };

type MessageListAction =
  | { type: 'MESSAGES_LOADED'; convId: string; messages: Message[]; hasMore: boolean; replace?: boolean }
  | {
      type: 'MESSAGES_AROUND';
      convId: string;
      messages: Message[];
      hasMoreBefore: boolean;
      hasMoreAfter: boolean;
      targetId: string;
      nonce: number;
    }
  | { type: 'MESSAGES_NEWER'; convId: string; messages: Message[]; hasMoreAfter: boolean }
  | { type: 'PENDING_JUMP'; convId: string; messageId: string; nonce: number }
  | { type: 'PENDING_JUMP_CLEAR' }
  | { type: 'JUMP_ABANDON'; convId: string }
  | { type: 'MESSAGE_NEW'; message: Message; conversation: Conversation; clientId?: string | null }
  | { type: 'MESSAGE_UPDATED'; convId: string; message: Message }
  | { type: 'MESSAGE_REACTION'; convId: string; messageId: string; reactions: MessageReaction[] }
  | { type: 'MESSAGE_PINNED'; convId: string; message: Message }
  | { type: 'MESSAGE_UNPINNED'; convId: string; messageId: string }
  | { type: 'PINS_LOADED'; convId: string; messages: Message[] }
  | { type: 'TYPING_SET'; convId: string; userId: string; at: number }
  | { type: 'TYPING_CLEAR'; convId: string };

type SendingAction =
  | { type: 'OPTIMISTIC_ADD'; convId: string; message: Message }
  | { type: 'OPTIMISTIC_CONFIRM'; convId: string; clientId: string; message: Message }
  | { type: 'OPTIMISTIC_FAILED'; convId: string; clientId: string }
  | { type: 'OPTIMISTIC_RETRY'; convId: string; clientId: string }
  | { type: 'OPTIMISTIC_STRIP_REPLY'; convId: string; clientId: string };

type ReadingAction =
  | { type: 'READ_LOCAL'; convId: string; seq: number }
  | { type: 'PEER_READ'; convId: string; userId: string; seq: number };

type FriendAction =
  | { type: 'REQUEST_IN'; request: FriendRequest }
  | { type: 'REQUEST_OUT'; request: FriendRequest }
  | { type: 'REQUEST_REMOVE'; requestId: string; box: 'incoming' | 'outgoing' }
  | { type: 'FRIEND_ADDED'; friend: User; conversation: Conversation }
  | { type: 'FRIEND_REMOVED'; friendId: string }
  | { type: 'REMARK_SET'; friendId: string; remark: string | null }
  | { type: 'BLOCKS_LOADED'; users: User[] }
  | { type: 'BLOCK_SET'; userId: string; blocked: boolean };

type GroupAction =
  | { type: 'GROUP_UPSERT'; group: FriendGroup }
  | { type: 'GROUP_REMOVED'; groupId: string }
  | { type: 'GROUPS_REORDER'; order: string[] }
  | { type: 'GROUPS_LOADED'; groups: FriendGroup[]; assignments: FriendGroupAssignments }
  | { type: 'FRIEND_GROUP_ADD'; friendId: string; groupId: string }
  | { type: 'FRIEND_GROUP_REMOVE'; friendId: string; groupId: string }
  | { type: 'CONV_GROUP_UPSERT'; group: ConversationGroup }
  | { type: 'CONV_GROUP_REMOVED'; groupId: string }
  | { type: 'CONV_GROUPS_REORDER'; order: string[] }
  | { type: 'CONV_GROUPS_LOADED'; groups: ConversationGroup[]; assignments: ConversationGroupAssignments }
  | { type: 'CONV_GROUP_ASSIGN_ADD'; convId: string; groupId: string }
  | { type: 'CONV_GROUP_ASSIGN_REMOVE'; convId: string; groupId: string };

type ConversationAction =
  | { type: 'CONV_UPSERT'; conversation: Conversation }
  | { type: 'CONV_REMOVED'; convId: string }
  | { type: 'MEMBERS_LOADED'; convId: string; members: Member[] }
  | { type: 'JOIN_REQUEST_IN'; request: JoinRequest }
  | { type: 'JOIN_REQUESTS_LOADED'; convId: string; requests: JoinRequest[] }
  | { type: 'GLOBAL_JOIN_REQUESTS_LOADED'; requests: JoinRequest[] }
  | { type: 'JOIN_REQUEST_REMOVE'; convId: string; requestId: string }
  | { type: 'JOIN_REQ_BADGE_CLEAR'; convId: string }
  | { type: 'MOMENTS_BADGE_INC' }
  | { type: 'MOMENTS_BADGE_CLEAR' };

export type ChatAction =
  | LoadingAction
  | MessageListAction
  | SendingAction
  | ReadingAction
  | FriendAction
  | GroupAction
  | ConversationAction;

export type ChatActionType = ChatAction['type'];

export type ActionOf<T extends ChatActionType> = Extract<ChatAction, { type: T }>;
