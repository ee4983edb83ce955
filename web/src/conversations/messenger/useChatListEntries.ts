import { useMemo } from 'react';
import type { Conversation } from '../../messaging';
import type { UserView } from '../../messaging/store';
import { listTimeFormat } from '../../theme/format';
import { chatListEntryOf, entrySignature, type ChatListEntry } from '../list/chatListEntry';

type GetUser = (userId: string) => UserView;

interface SourcedEntry {
  entry: ChatListEntry;
  /** Of the shown fields; written when first compared, so a first build of many writes none. */
  signature: string | undefined;
  conversation: Conversation;
  /** The p2p peer's view the entry was built from. */
  peer: UserView | undefined;
  /** The day its time label was written on. */
  day: string;
}

/** The held entry, when the fresh one shows the same, with the sources it now stands for. */
function sourced(
  held: SourcedEntry | undefined,
  fresh: ChatListEntry,
  conversation: Conversation,
  peer: UserView | undefined,
  day: string,
): SourcedEntry {
  if (held === undefined) return { entry: fresh, signature: undefined, conversation, peer, day };
  const signature = entrySignature(fresh);
  held.signature ??= entrySignature(held.entry);
  return { entry: held.signature === signature ? held.entry : fresh, signature, conversation, peer, day };
}

/**
 * Builds the list's entries in the store's order. Only an entry whose conversation record, peer
 * view or day changed is built again, and one that still shows the same keeps its object, so
 * its memoised row is not drawn again; while every entry is kept, so is the array.
 */
export function createChatListEntries(): (conversations: readonly Conversation[], getUser: GetUser, now?: Date) => ChatListEntry[] {
  let cache = new Map<string, SourcedEntry>();
  let last: ChatListEntry[] = [];
  return (conversations, getUser, now = new Date()) => {
    const day = now.toDateString();
    const listTime = listTimeFormat(now);
    const next = new Map<string, SourcedEntry>();
    let changed = conversations.length !== last.length;
    const entries = conversations.map((conversation, index) => {
      const peerId = conversation.type === 'p2p' ? conversation.peer?.id : undefined;
      const peer = peerId === undefined ? undefined : getUser(peerId);
      const held = cache.get(conversation.id);
      const same = held && held.conversation === conversation && held.peer === peer && held.day === day;
      const chosen = same ? held : sourced(held, chatListEntryOf(conversation, getUser, now, listTime), conversation, peer, day);
      next.set(conversation.id, chosen);
      if (last[index] !== chosen.entry) changed = true;
      return chosen.entry;
    });
    cache = next;
    if (changed) last = entries;
    return last;
  };
}

/** The list's entries as a hook: see `createChatListEntries`. */
export function useChatListEntries(conversations: readonly Conversation[], getUser: GetUser): ChatListEntry[] {
  const build = useMemo(createChatListEntries, []);
  return useMemo(() => build(conversations, getUser), [build, conversations, getUser]);
}
