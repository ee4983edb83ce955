// The conversation list in runs of rows, each drawn on its own: news of one conversation, a
// draft typed or another conversation opened changes only the runs holding the rows it touches,
// so the other rows are not walked again.

import { shallowEqual } from '../../messaging/store/chatStoreHandle';
import { sameItems } from '../message/grownList';
import type { ChatListEntry } from './chatListEntry';
import { nonEmptyDraft } from './listRules';

export const LIST_RUN_ROWS = 32;

export interface ListRun {
  key: number;
  chats: readonly ChatListEntry[];
  /** The open conversation when it is in this run, else null. */
  activeId: string | null;
  /** The non-empty drafts of this run's conversations. */
  drafts: Readonly<Record<string, string>>;
}

/** Splits the rows into runs by place; a run that shows the same as last time is the same object. */
export function createListRuns(): (
  chats: readonly ChatListEntry[],
  activeId: string | null,
  drafts: Readonly<Record<string, string>>,
) => ListRun[] {
  let held: readonly ListRun[] = [];
  return (chats, activeId, drafts) => {
    const runs: ListRun[] = [];
    for (let start = 0; start < chats.length; start += LIST_RUN_ROWS) {
      const slice = chats.slice(start, start + LIST_RUN_ROWS);
      const runDrafts: Record<string, string> = {};
      for (const chat of slice) {
        const draft = nonEmptyDraft(drafts, chat.id);
        if (draft !== undefined) runDrafts[chat.id] = draft;
      }
      const fresh: ListRun = {
        key: runs.length,
        chats: slice,
        activeId: slice.some((chat) => chat.id === activeId) ? activeId : null,
        drafts: runDrafts,
      };
      const before = held[runs.length];
      const kept =
        before !== undefined &&
        before.activeId === fresh.activeId &&
        sameItems(before.chats, fresh.chats) &&
        shallowEqual(before.drafts, fresh.drafts);
      runs.push(kept ? before : fresh);
    }
    held = runs;
    return runs;
  };
}
