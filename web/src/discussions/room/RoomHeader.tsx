import { Check, Copy } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { Discussion } from '../../messaging/api';
import { discussionTypeLabel } from '../lobby/discussionTypes';
import { formatDiscussionCode, headCountText } from './roomRules';

export interface RoomHeaderProps {
  room: Discussion;
  participantCount: number;
  isHost: boolean;
  onLeave: () => void;
  onEnd: () => void;
}

const COPIED_MS = 1_600;

/** Title, type, the code to copy, the head count, and the ways out. */
export function RoomHeader({ room, participantCount, isHost, onLeave, onEnd }: RoomHeaderProps) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);

  const copyCode = () => {
    void navigator.clipboard?.writeText(room.code).then(
      () => {
        setCopied(true);
        window.clearTimeout(timer.current);
        timer.current = window.setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => undefined,
    );
  };

  return (
    <div className="droom-head">
      <span className="kit-pane-title ellipsis droom-title">{room.title}</span>
      <span className="kit-tag dlob-type-tag">{discussionTypeLabel(room.type)}</span>
      <button type="button" className="kit-chip droom-code" title="复制讨论码" onClick={copyCode}>
        <span className="droom-code-label">讨论码</span>
        <span className="droom-code-value">{formatDiscussionCode(room.code)}</span>
        {copied ? <Check size={14} aria-label="已复制" /> : <Copy size={14} aria-hidden />}
      </button>
      <span className="droom-count">{headCountText(participantCount)}</span>
      <span className="droom-head-actions">
        <button type="button" className="btn-plain" onClick={onLeave}>
          离开
        </button>
        {isHost && (
          <button type="button" className="btn-primary droom-end" onClick={onEnd}>
            结束讨论
          </button>
        )}
      </span>
    </div>
  );
}
