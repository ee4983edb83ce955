// Pure rules of the conversation list: the pinned split, the summary line, the badge counts,
// the row menu and the stored collapsed flag of the pinned section.

import { countOf, sumCounts } from '../../kit/badgeCounts';
import { textPrefix } from '../message/textPrefix';
import { LIST_PREVIEW_CHARS, type ChatListEntry } from './chatListEntry';

export const DRAFT_PREFIX = '[草稿] ';
export const MENTION_PREFIX = '[有人@我] ';
export const PINNED_SUM_BADGE_KEY = 'pinned-sum';
export const PINNED_COLLAPSED_KEY = 'nv_pinned_collapsed';

export interface PinnedSplit {
  pinned: ChatListEntry[];
  others: ChatListEntry[];
}

/** Both parts keep the order of the list. */
export function splitPinned(chats: readonly ChatListEntry[]): PinnedSplit {
  const split: PinnedSplit = { pinned: [], others: [] };
  for (const chat of chats) (chat.pinned ? split.pinned : split.others).push(chat);
  return split;
}

export function unreadSum(chats: readonly ChatListEntry[]): number {
  return sumCounts(chats.map((chat) => chat.unread));
}

export interface Summary {
  /** Drawn in the danger colour before the text. */
  alert: string | null;
  text: string;
}

/** A draft outranks a mention of me; an empty draft is no draft. */
export function summaryOf(chat: ChatListEntry, draft: string | undefined): Summary {
  if (draft) return { alert: DRAFT_PREFIX, text: textPrefix(draft, LIST_PREVIEW_CHARS) };
  if (chat.mention === 'me') return { alert: MENTION_PREFIX, text: chat.lastMessage };
  return { alert: null, text: chat.lastMessage };
}

export function nonEmptyDraft(drafts: Readonly<Record<string, string>>, id: string): string | undefined {
  const draft = drafts[id];
  return draft ? draft : undefined;
}

/** The counts the badge pulse watches: the pinned sum and each conversation's unread. */
export function listBadgeCounts(chats: readonly ChatListEntry[]): Record<string, number> {
  const counts: Record<string, number> = {};
  let pinnedSum = 0;
  for (const chat of chats) {
    counts[chat.id] = countOf(chat.unread);
    if (chat.pinned) pinnedSum += countOf(chat.unread);
  }
  counts[PINNED_SUM_BADGE_KEY] = pinnedSum;
  return counts;
}

export type RowMenuAction = 'pinConversation' | 'unpinConversation' | 'muteConversation' | 'unmuteConversation';

export interface RowMenuChoice {
  key: string;
  label: string;
  action: RowMenuAction;
}

/** The flags are those the conversation had when the menu opened. */
export function rowMenuChoices(flags: { pinned: boolean; muted: boolean }): [RowMenuChoice, RowMenuChoice] {
  return [
    flags.pinned
      ? { key: 'pin', label: '取消置顶', action: 'unpinConversation' }
      : { key: 'pin', label: '置顶会话', action: 'pinConversation' },
    flags.muted
      ? { key: 'mute', label: '取消免打扰', action: 'unmuteConversation' }
      : { key: 'mute', label: '消息免打扰', action: 'muteConversation' },
  ];
}

export function pinnedSectionTitle(collapsed: boolean): string {
  return collapsed ? '展开置顶会话' : '收起置顶会话';
}

export function readPinnedCollapsed(storage: () => Storage): boolean {
  try {
    return storage().getItem(PINNED_COLLAPSED_KEY) === '1';
  } catch {
    return false;
  }
}

export function writePinnedCollapsed(storage: () => Storage, collapsed: boolean): void {
  try {
    storage().setItem(PINNED_COLLAPSED_KEY, collapsed ? '1' : '0');
  } catch {
    // The flag then lives only in memory.
  }
}
