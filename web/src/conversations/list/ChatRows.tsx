// The rows of one part of the conversation list that the window holds, each in a slot placed at
// its row's height in a box as tall as all the part's rows, so the scroll height is the whole list's.

import type { ChatListEntry } from './chatListEntry';
import { ChatListItem } from './ChatListItem';
import { ROW_HEIGHT, type RowSpan } from './listWindow';
import { nonEmptyDraft } from './listRules';

interface ChatRowsProps {
  chats: readonly ChatListEntry[];
  span: RowSpan;
  /** A row drawn even outside the span: the focused one, so focus stays where it was. */
  keptId: string | null;
  activeId: string | null;
  drafts: Readonly<Record<string, string>>;
  onSelect: (id: string) => void;
  onCtxMenu: (x: number, y: number, chat: ChatListEntry) => void;
}

/** The indices drawn, in order, so that tabbing walks the rows as they are shown. */
export function drawnIndices(chats: readonly { id: string }[], span: RowSpan, keptId: string | null): number[] {
  const indices: number[] = [];
  const kept = keptId === null ? -1 : chats.findIndex((chat) => chat.id === keptId);
  if (kept >= 0 && kept < span.first) indices.push(kept);
  for (let i = span.first; i < span.end; i += 1) indices.push(i);
  if (kept >= span.end) indices.push(kept);
  return indices;
}

export function ChatRows({ chats, span, keptId, activeId, drafts, onSelect, onCtxMenu }: ChatRowsProps) {
  return (
    <div className="msg-chat-window" style={{ height: chats.length * ROW_HEIGHT }}>
      {drawnIndices(chats, span, keptId).map((index) => {
        const chat = chats[index]!;
        return (
          <div key={chat.id} className="msg-chat-slot" style={{ top: index * ROW_HEIGHT }}>
            <ChatListItem
              chat={chat}
              active={chat.id === activeId}
              draft={nonEmptyDraft(drafts, chat.id)}
              onSelect={onSelect}
              onCtxMenu={onCtxMenu}
            />
          </div>
        );
      })}
    </div>
  );
}
