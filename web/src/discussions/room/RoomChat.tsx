import clsx from 'clsx';
import { Send } from 'lucide-react';
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { isConfirmingEnter } from '../../contacts/dialogs/dialogRules';
import type { DiscussionMessage } from '../../messaging/api';
import { formatClock } from '../../theme/format';

export interface RoomChatProps {
  messages: readonly DiscussionMessage[];
  /** The chat tab is the one open. */
  shown: boolean;
  meId: string | null;
  nameOf: (senderId: string) => string;
  onSend: (text: string) => void;
}

/** The room's chat; it stays mounted behind the members tab so a draft survives. */
export function RoomChat({ messages, shown, meId, nameOf, onSend }: RoomChatProps) {
  const [text, setText] = useState('');
  const list = useRef<HTMLDivElement>(null);
  const trimmed = text.trim();

  useLayoutEffect(() => {
    const element = list.current;
    if (shown && element) element.scrollTop = element.scrollHeight;
  }, [messages.length, shown]);

  const send = () => {
    if (!trimmed) return;
    onSend(trimmed);
    setText('');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!isConfirmingEnter(event)) return;
    event.preventDefault();
    send();
  };

  return (
    <div className="droom-chat" hidden={!shown}>
      <div ref={list} className="droom-chat-list scroll-area">
        {messages.length === 0 ? (
          <div className="droom-chat-empty">还没有消息，说点什么吧</div>
        ) : (
          messages.map((message) => {
            const mine = message.senderId === meId;
            return (
              <div key={message.id} className={clsx('droom-chat-message', mine && 'is-mine')} data-mine={mine || undefined}>
                <div className="droom-chat-meta">
                  <span className="droom-chat-sender">{nameOf(message.senderId)}</span>
                  <span className="droom-chat-time">{formatClock(message.createdAt)}</span>
                </div>
                <div className="droom-chat-text">{message.text}</div>
              </div>
            );
          })
        )}
      </div>
      <div className="droom-chat-input">
        <input
          className="afd-search"
          value={text}
          placeholder="发送消息…"
          aria-label="发送消息"
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <button type="button" className="icon-btn droom-chat-send" title="发送" aria-label="发送" disabled={!trimmed} onClick={send}>
          <Send size={16} />
        </button>
      </div>
    </div>
  );
}
