// The chat store's one state value. Tables are keyed by id; every action that changes something
// replaces only the tables it touched, so views compare them by identity. The two tables with an
// entry per conversation are persistent tables, so a live message copies only its own path.

import type {
  Conversation,
  ConversationGroup,
  FriendGroup,
  FriendRequest,
  JoinRequest,
  Member,
  Message,
  User,
} from '../api';
import { KeyedTable } from './keyedTable';
import { MessageList } from './messageList';
import type { Table } from './table';

export type ConnectionStatus = 'connecting' | 'online' | 'offline';

/** A message the chat window is to scroll to; `nonce` changes with every jump. */
export interface PendingJump {
  convId: string;
  messageId: string;
  nonce: number;
}

export interface TypingEntry {
  userId: string;
  /** Milliseconds since the epoch when the typing event arrived. */
  at: number;
}

/** A join request of the all-groups list; it always names its group. */
export type GroupNotice = JoinRequest & { conversation: NonNullable<JoinRequest['conversation']> };

export interface ChatState {
  /** The first load has happened; never goes back to false. */
  ready: boolean;
  connection: ConnectionStatus;
  meId: string | null;
  users: Table<User>;
  friendIds: readonly string[];
  /** Friend id -> my alias; never an empty text. */
  remarks: Table<string>;
  groupMeta: Table<FriendGroup>;
  groupOrder: readonly string[];
  /** Friend id -> friend-group ids; never an empty list. */
  friendGroup: Table<readonly string[]>;
  convGroupMeta: Table<ConversationGroup>;
  convGroupOrder: readonly string[];
  /** Conversation id -> conversation-group ids; never an empty list. */
  convGroupAssign: Table<readonly string[]>;
  incoming: readonly FriendRequest[];
  outgoing: readonly FriendRequest[];
  conversations: KeyedTable<Conversation>;
  /** The ids of `conversations` in the order they were first put there: equal keys of the list order keep it. */
  convArrival: readonly string[];
  convOrder: readonly string[];
  /** The loaded messages of each conversation, in seq order. */
  messages: KeyedTable<MessageList>;
  /** A page was loaded since the last reload: the list can be shown. */
  loaded: Table<true>;
  /** Older messages exist on the server before the first one held. */
  hasMore: Table<boolean>;
  /** A history window is open: the list ends before the newest message. */
  hasMoreAfter: Table<true>;
  pendingJump: PendingJump | null;
  activeConversationId: string | null;
  members: Table<readonly Member[]>;
  pins: Table<readonly Message[]>;
  typing: Table<TypingEntry>;
  blocks: readonly string[];
  momentsBadge: number;
  joinRequests: Table<readonly JoinRequest[]>;
  /** Join requests arrived since the group's list was last seen; never zero. */
  joinReqBadge: Table<number>;
  /** The join requests of all my groups; null until loaded. */
  groupNotices: readonly GroupNotice[] | null;
}

export const initialChatState: ChatState = {
  ready: false,
  connection: 'connecting',
  meId: null,
  users: {},
  friendIds: [],
  remarks: {},
  groupMeta: {},
  groupOrder: [],
  friendGroup: {},
  convGroupMeta: {},
  convGroupOrder: [],
  convGroupAssign: {},
  incoming: [],
  outgoing: [],
  conversations: KeyedTable.empty(),
  convArrival: [],
  convOrder: [],
  messages: KeyedTable.empty(),
  loaded: {},
  hasMore: {},
  hasMoreAfter: {},
  pendingJump: null,
  activeConversationId: null,
  members: {},
  pins: {},
  typing: {},
  blocks: [],
  momentsBadge: 0,
  joinRequests: {},
  joinReqBadge: {},
  groupNotices: null,
};

export function messagesOf(state: ChatState, convId: string): MessageList {
  return state.messages.get(convId) ?? MessageList.EMPTY;
}
