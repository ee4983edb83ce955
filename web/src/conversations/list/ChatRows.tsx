// The rows of one part of the conversation list, drawn in runs: a run is walked again only
// when a row of it shows something new.

import { memo, useMemo } from 'react';
import type { ChatListEntry } from './chatListEntry';
import { ChatListItem } from './ChatListItem';
import { createListRuns, type ListRun } from './listRuns';

interface RowHandlers {
  onSelect: (id: string) => void;
  onCtxMenu: (x: number, y: number, chat: ChatListEntry) => void;
}

interface ChatRowsProps extends RowHandlers {
  chats: readonly ChatListEntry[];
  activeId: string | null;
  drafts: Readonly<Record<string, string>>;
}

export function ChatRows({ chats, activeId, drafts, ...handlers }: ChatRowsProps) {
  const runsOf = useMemo(createListRuns, []);
  return runsOf(chats, activeId, drafts).map((run) => <ChatRowRun key={run.key} run={run} {...handlers} />);
}

const ChatRowRun = memo(function ChatRowRun({ run, onSelect, onCtxMenu }: RowHandlers & { run: ListRun }) {
  return run.chats.map((chat) => (
    <ChatListItem
      key={chat.id}
      chat={chat}
      active={chat.id === run.activeId}
      draft={run.drafts[chat.id]}
      onSelect={onSelect}
      onCtxMenu={onCtxMenu}
    />
  ));
});
