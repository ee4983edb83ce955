// Values the views read besides the state: each is rebuilt in one pass only when the tables it
// comes from changed identity.

import { countOf, sumCounts } from '../../kit/badgeCounts';
import type { Conversation, ConversationGroup, User } from '../api';
import type { KeyedTable } from './keyedTable';
import type { ChatState } from './state';
import type { Table } from './table';

export const UNKNOWN_USER_NAME = '未知用户';
export const UNKNOWN_USER_COLOR = '#646a73';

export interface UserView {
  id: string;
  /** My remark when I have one, else the user's name. */
  name: string;
  /** The user's own name; absent for an unknown user. */
  realName?: string;
  signature?: string;
  email?: string;
  avatarColor: string;
  online?: boolean;
}

export interface FriendGroupView {
  id: string;
  name: string;
  friends: User[];
}

export interface DerivedValues {
  me: User | null;
  friends: User[];
  groups: FriendGroupView[];
  groupIdsOf: (friendId: string) => readonly string[];
  convGroups: ConversationGroup[];
  convGroupIdsOf: (convId: string) => readonly string[];
  conversations: Conversation[];
  totalUnread: number;
  pendingIncomingCount: number;
  joinReqBadgeTotal: number;
  getUser: (userId: string) => UserView;
}

const NO_IDS: readonly string[] = [];

/** Remembers the last inputs and result; recomputes when any input changes identity. */
function memo<A extends unknown[], R>(compute: (...args: A) => R): (...args: A) => R {
  let last: { args: A; result: R } | null = null;
  return (...args: A) => {
    if (last && last.args.length === args.length && last.args.every((arg, i) => arg === args[i])) return last.result;
    const result = compute(...args);
    last = { args, result };
    return result;
  };
}

/** The last list while a fresh one holds the very same items in the same order. */
function keepSameItems<A extends unknown[], T>(compute: (...args: A) => T[]): (...args: A) => T[] {
  let last: T[] | null = null;
  return (...args: A) => {
    const fresh = compute(...args);
    if (last && fresh.length === last.length && fresh.every((item, i) => item === last?.[i])) return last;
    last = fresh;
    return fresh;
  };
}

/** Muted conversations count too; a count that is not a number counts as 0. */
export function sumUnread(conversations: readonly Conversation[]): number {
  let total = 0;
  for (const conversation of conversations) total += countOf(conversation.unread);
  return total;
}

export function userViewOf(users: Table<User>, remarks: Table<string>, userId: string): UserView {
  const user = users[userId];
  if (!user) return { id: userId, name: UNKNOWN_USER_NAME, avatarColor: UNKNOWN_USER_COLOR };
  const view: UserView = {
    id: user.id,
    name: remarks[userId] ?? user.name,
    realName: user.name,
    avatarColor: user.avatarColor,
    online: user.online,
  };
  if (user.signature != null) view.signature = user.signature;
  if (user.email != null) view.email = user.email;
  return view;
}

function friendGroupViews(
  groupMeta: ChatState['groupMeta'],
  groupOrder: readonly string[],
  friendGroup: ChatState['friendGroup'],
  friends: User[],
): FriendGroupView[] {
  const views = new Map<string, FriendGroupView>();
  for (const id of groupOrder) {
    const meta = groupMeta[id];
    if (meta) views.set(id, { id, name: meta.name, friends: [] });
  }
  for (const friend of friends) {
    for (const groupId of friendGroup[friend.id] ?? NO_IDS) views.get(groupId)?.friends.push(friend);
  }
  return [...views.values()];
}

export function createDerivations(): (state: ChatState) => DerivedValues {
  const me = memo((users: Table<User>, meId: string | null) => (meId === null ? null : (users[meId] ?? null)));
  // News of users who are not friends keeps the list, and with it the groups built from it.
  const friends = keepSameItems(
    memo((users: Table<User>, ids: readonly string[]) => ids.flatMap((id) => (users[id] ? [users[id]] : []))),
  );
  const groups = memo(friendGroupViews);
  const groupIdsOf = memo((assign: Table<readonly string[]>) => (friendId: string) => assign[friendId] ?? NO_IDS);
  const convGroupIdsOf = memo((assign: Table<readonly string[]>) => (convId: string) => assign[convId] ?? NO_IDS);
  const convGroups = memo((meta: Table<ConversationGroup>, order: readonly string[]) =>
    order.flatMap((id) => (meta[id] ? [meta[id]] : [])),
  );
  const conversations = memo((table: KeyedTable<Conversation>, order: readonly string[]) => {
    const list: Conversation[] = [];
    for (const id of order) {
      const conversation = table.get(id);
      if (conversation) list.push(conversation);
    }
    return list;
  });
  // Summed over the list built above, which holds every conversation of the table.
  const unread = memo(sumUnread);
  const badgeTotal = memo((badges: Table<number>) => sumCounts(Object.values(badges)));
  // A user's view is kept while their record and remark are, so what is built from it can
  // tell by identity that nothing it shows changed.
  const views = new Map<string, { user: User | undefined; remark: string | undefined; view: UserView }>();
  const getUser = memo((users: Table<User>, remarks: Table<string>) => (userId: string) => {
    const user = users[userId];
    const remark = remarks[userId];
    const held = views.get(userId);
    if (held && held.user === user && held.remark === remark) return held.view;
    const view = userViewOf(users, remarks, userId);
    views.set(userId, { user, remark, view });
    return view;
  });

  return (state) => {
    const friendList = friends(state.users, state.friendIds);
    const conversationList = conversations(state.conversations, state.convOrder);
    return {
      me: me(state.users, state.meId),
      friends: friendList,
      groups: groups(state.groupMeta, state.groupOrder, state.friendGroup, friendList),
      groupIdsOf: groupIdsOf(state.friendGroup),
      convGroups: convGroups(state.convGroupMeta, state.convGroupOrder),
      convGroupIdsOf: convGroupIdsOf(state.convGroupAssign),
      conversations: conversationList,
      totalUnread: unread(conversationList),
      pendingIncomingCount: state.incoming.length,
      joinReqBadgeTotal: badgeTotal(state.joinReqBadge),
      getUser: getUser(state.users, state.remarks),
    };
  };
}
