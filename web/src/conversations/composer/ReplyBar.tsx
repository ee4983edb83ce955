import { X } from 'lucide-react';
import { textPrefix } from '../message/textPrefix';
import type { ReplyTarget } from './types';

/** The bar is one line: it shows the start of the text answered. */
export const REPLY_BAR_TEXT_CHARS = 200;

export interface ReplyBarProps {
  replyTo: ReplyTarget;
  onCancel: () => void;
}

export function ReplyBar({ replyTo, onCancel }: ReplyBarProps) {
  return (
    <div className="msg-replybar">
      <span className="msg-replybar-text">
        回复 <bdi>{replyTo.senderName}</bdi>: <bdi>{textPrefix(replyTo.text, REPLY_BAR_TEXT_CHARS)}</bdi>
      </span>
      <button type="button" className="kit-ghost-btn msg-replybar-close" title="取消回复" aria-label="取消回复" onClick={onCancel}>
        <X size={14} />
      </button>
    </div>
  );
}
