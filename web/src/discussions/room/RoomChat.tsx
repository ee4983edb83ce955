import clsx from 'clsx';
import { Send } from 'lucide-react';
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { failureText, isConfirmingEnter } from '../../contacts/dialogs/dialogRules';
import type { DiscussionMessage } from '../../messaging/api';
import { formatClock } from '../../theme/format';

export interface RoomChatProps {
  messages: readonly DiscussionMessage[];
  /** The chat tab is the one open. */
  shown: boolean;
  meId: string | null;
  nameOf: (senderId: string) => string;
  /** Rejects when the post fails. */
  onSend: (text: string) => Promise<void>;
}

/** A post that failed after the input was cleared for the next one. */
interface FailedPost {
  id: number;
  text: string;
  reason: string;
  /** The text went back into the input, which was still empty. */
  restored: boolean;
}

const SEND_FAILED = '发送失败';

/** The room's chat; it stays mounted behind the members tab so a draft survives. */
export function RoomChat({ messages, shown, meId, nameOf, onSend }: RoomChatProps) {
  const [text, setText] = useState('');
  const [failed, setFailed] = useState<readonly FailedPost[]>([]);
  const nextFailure = useRef(0);
  // The failure of a post arrives later; it must see what is typed by then.
  const typed = useRef(text);
  typed.current = text;
  const list = useRef<HTMLDivElement>(null);
  const trimmed = text.trim();

  useLayoutEffect(() => {
    const element = list.current;
    if (shown && element) element.scrollTop = element.scrollHeight;
  }, [messages.length, shown]);

  // A line whose text went back into the input has done its part once that is sent; a line that
  // holds its text stays until it is sent again from there.
  const post = (body: string, resent?: FailedPost) => {
    setFailed((lines) => lines.filter((line) => !line.restored && line !== resent));
    onSend(body).catch((error: unknown) => {
      const restored = typed.current === '';
      if (restored) setText(body);
      const reason = failureText(error, '');
      nextFailure.current += 1;
      const line = { id: nextFailure.current, text: body, reason: reason ? `${SEND_FAILED}：${reason}` : SEND_FAILED, restored };
      setFailed((lines) => [...lines, line]);
    });
  };

  const send = () => {
    if (!trimmed) return;
    setText('');
    post(trimmed);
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
      {failed.map((line) => (
        <div key={line.id} className="droom-chat-failed" role="alert">
          <span>{line.reason}</span>
          {!line.restored && (
            <>
              <span className="droom-chat-failed-text ellipsis">{line.text}</span>
              <button type="button" className="btn-plain droom-chat-resend" onClick={() => post(line.text, line)}>
                重发
              </button>
            </>
          )}
        </div>
      ))}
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
