import { vi } from 'vitest';
import type { Conversation, User } from '../api';
import type { ChatStoreValue } from './value';
import { userViewOf } from './derived';

// A signed-in chat store stand-in with spies for the actions that views call, for component tests.

export const ME: User = { id: 'u_lin', name: '林小雨', avatarColor: '#3370ff', online: true, signature: '保持好奇' };

export function fakeStore(overrides: Partial<ChatStoreValue> = {}): ChatStoreValue {
  const users: Record<string, User> = { [ME.id]: ME };
  for (const friend of overrides.friends ?? []) users[friend.id] = friend;
  for (const conversation of overrides.conversations ?? []) {
    if (conversation.peer) users[conversation.peer.id] = conversation.peer;
  }
  const value: Partial<ChatStoreValue> = {
    ready: true,
    meId: ME.id,
    me: ME,
    friends: [],
    conversations: [] as Conversation[],
    totalUnread: 0,
    pendingIncomingCount: 0,
    joinReqBadgeTotal: 0,
    momentsBadge: 0,
    getUser: (id: string) => userViewOf(users, {}, id),
    selectConversation: vi.fn(),
    jumpToMessage: vi.fn(async () => undefined),
    openConversationWith: vi.fn(async () => 'c_new'),
    blocks: [],
    onWsEvent: vi.fn(() => () => undefined),
    ...overrides,
  };
  return value as ChatStoreValue;
}
