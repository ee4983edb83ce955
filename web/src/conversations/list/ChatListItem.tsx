import clsx from 'clsx';
import { BellOff, Pin } from 'lucide-react';
import { memo } from 'react';
import { CountBadge } from '../../kit';
import type { ChatListEntry } from './chatListEntry';
import { ConversationAvatar } from './ConversationAvatar';
import { summaryOf } from './listRules';

export interface ChatListItemProps {
  chat: ChatListEntry;
  active: boolean;
  draft?: string;
  onSelect: (id: string) => void;
  onCtxMenu: (x: number, y: number, chat: ChatListEntry) => void;
}

function ChatListItemRow({ chat, active, draft, onSelect, onCtxMenu }: ChatListItemProps) {
  const summary = summaryOf(chat, draft);
  return (
    <div
      className={clsx('msg-chat-item', active && 'active', chat.pinned && 'pinned')}
      role="button"
      tabIndex={0}
      data-chat-id={chat.id}
      aria-current={active ? 'true' : undefined}
      onClick={() => onSelect(chat.id)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') onSelect(chat.id);
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        onCtxMenu(event.clientX, event.clientY, chat);
      }}
    >
      <ConversationAvatar chat={chat} />
      <div className="msg-chat-rows">
        <div className="msg-chat-row1">
          <span className="msg-chat-name">{chat.name}</span>
          <span className="msg-chat-trailing">
            <span className="msg-chat-time">{chat.lastTime}</span>
            {chat.muted && <BellOff className="msg-chat-mute" size={12} />}
            {chat.pinned && <Pin className="msg-chat-pin" size={12} />}
          </span>
        </div>
        <div className="msg-chat-row2">
          <span className="kit-subline msg-chat-summary">
            {summary.alert !== null && <span className="msg-summary-alert">{summary.alert}</span>}
            <bdi>{summary.text}</bdi>
          </span>
          <CountBadge count={chat.unread} badgeKey={chat.id} className={chat.muted ? 'gray' : undefined} />
        </div>
      </div>
    </div>
  );
}

/** Redrawn only when its own entry, flag, draft or callbacks change. */
export const ChatListItem = memo(ChatListItemRow);
