import { ChevronLeft, History } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import {
  apiGetDiscussionHistory,
  apiGetDiscussionMessages,
  type Discussion,
  type DiscussionMessage,
} from '../../messaging/api';
import { useChatSelector } from '../../messaging/store';
import { Modal } from '../../kit';
import { formatClock, formatListTime } from '../../theme/format';
import { discussionTypeLabel } from './discussionTypes';

export interface DiscussionHistoryDialogProps {
  open: boolean;
  onClose: () => void;
}

const FALLBACK_COLOR = 'var(--avatar-neutral)';

/** When the room ended, else when it began. */
function endedTime(discussion: Discussion): string {
  return formatListTime(discussion.endedAt || discussion.createdAt);
}

function listOf<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

/** Rooms the user hosted or was in, and what was said in each. */
export function DiscussionHistoryDialog({ open, onClose }: DiscussionHistoryDialogProps) {
  const [discussions, setDiscussions] = useState<readonly Discussion[] | null>(null);
  const [selected, setSelected] = useState<Discussion | null>(null);

  useEffect(() => {
    if (!open) return;
    let cancelled = false;
    setDiscussions(null);
    setSelected(null);
    apiGetDiscussionHistory().then(
      (reply) => !cancelled && setDiscussions(listOf<Discussion>(reply?.discussions)),
      () => !cancelled && setDiscussions([]),
    );
    return () => {
      cancelled = true;
    };
  }, [open]);

  return (
    <Modal open={open} title="历史会议" onClose={onClose} cardClassName="dlob-dialog dlob-history">
      <div className="dlob-history-body scroll-area">
        {selected ? (
          <HistoryDetail discussion={selected} onBack={() => setSelected(null)} />
        ) : (
          <HistoryList discussions={discussions} onOpen={setSelected} />
        )}
      </div>
    </Modal>
  );
}

function HistoryList({
  discussions,
  onOpen,
}: {
  discussions: readonly Discussion[] | null;
  onOpen: (discussion: Discussion) => void;
}) {
  if (discussions === null) return <div className="dlob-empty">加载中…</div>;
  if (discussions.length === 0) {
    return (
      <div className="dlob-empty dlob-history-empty">
        <History size={36} aria-hidden />
        还没有历史会议
      </div>
    );
  }
  return (
    <div className="dlob-history-list">
      {discussions.map((discussion) => (
        <button key={discussion.id} type="button" className="dlob-history-row" onClick={() => onOpen(discussion)}>
          <Avatar
            name={discussion.host.name}
            color={discussion.host.avatarColor || FALLBACK_COLOR}
            userId={discussion.host.id}
            size={40}
          />
          <span className="dlob-card-body">
            <span className="dlob-card-title-line">
              <span className="dlob-card-title">{discussion.title}</span>
              <span className="kit-tag dlob-type-tag">{discussionTypeLabel(discussion.type)}</span>
            </span>
            <span className="dlob-card-host">
              {discussion.host.name}发起 · {endedTime(discussion)}结束
            </span>
          </span>
        </button>
      ))}
    </div>
  );
}

function HistoryDetail({ discussion, onBack }: { discussion: Discussion; onBack: () => void }) {
  const { getUser } = useChatSelector((s) => ({ getUser: s.getUser }));
  const [messages, setMessages] = useState<readonly DiscussionMessage[] | null>(null);

  useEffect(() => {
    let cancelled = false;
    setMessages(null);
    apiGetDiscussionMessages(discussion.id).then(
      (reply) => !cancelled && setMessages(listOf<DiscussionMessage>(reply?.messages)),
      () => !cancelled && setMessages([]),
    );
    return () => {
      cancelled = true;
    };
  }, [discussion.id]);

  const chat = () => {
    if (messages === null) return <div className="dlob-empty">加载中…</div>;
    if (messages.length === 0) return <div className="dlob-empty">这场讨论没有留下聊天记录</div>;
    return (
      <div className="dlob-history-chat">
        {messages.map((message) => (
          <div key={message.id} className="dlob-history-message">
            <span className="dlob-history-sender">{getUser(message.senderId).name}</span>
            <span className="dlob-history-time">{formatClock(message.createdAt)}</span>
            <div className="dlob-history-text">{message.text}</div>
          </div>
        ))}
      </div>
    );
  };

  return (
    <div className="dlob-history-detail">
      <button type="button" className="dlob-back" onClick={onBack}>
        <ChevronLeft size={16} aria-hidden />
        返回
      </button>
      <div className="dlob-history-title">{discussion.title}</div>
      <div className="dlob-card-host">
        {discussionTypeLabel(discussion.type)} · {discussion.host.name}发起 · {endedTime(discussion)}结束
      </div>
      {chat()}
    </div>
  );
}
