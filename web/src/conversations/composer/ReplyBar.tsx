import { X } from 'lucide-react';
import type { ReplyTarget } from './types';

export interface ReplyBarProps {
  replyTo: ReplyTarget;
  onCancel: () => void;
}

export function ReplyBar({ replyTo, onCancel }: ReplyBarProps) {
  return (
    <div className="msg-replybar">
      <span className="msg-replybar-text">
        回复 <bdi>{replyTo.senderName}</bdi>: <bdi>{replyTo.text}</bdi>
      </span>
      <button type="button" className="kit-ghost-btn msg-replybar-close" title="取消回复" aria-label="取消回复" onClick={onCancel}>
        <X size={14} />
      </button>
    </div>
  );
}
