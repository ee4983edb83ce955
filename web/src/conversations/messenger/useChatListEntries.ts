import { useMemo, useRef } from 'react';
import type { Conversation } from '../../messaging';
import type { UserView } from '../../messaging/store';
import { chatListEntryOf, reuseEntries, type ChatListEntry, type EntryCache } from '../list/chatListEntry';

/**
 * The list's entries in the store's order. An entry whose shown fields did not change keeps
 * its object, so its memoised row is not drawn again.
 */
export function useChatListEntries(
  conversations: readonly Conversation[],
  getUser: (userId: string) => UserView,
): ChatListEntry[] {
  const cache = useRef<EntryCache>(new Map());
  return useMemo(() => {
    const now = new Date();
    const fresh = conversations.map((conversation) => chatListEntryOf(conversation, getUser, now));
    const reused = reuseEntries(cache.current, fresh);
    cache.current = reused.cache;
    return reused.entries;
  }, [conversations, getUser]);
}
