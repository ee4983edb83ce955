// The "会话" section: the join-group QR code and number, do-not-disturb for me, and the
// managers' switches for muting everyone and being found by name.

import { Check, ChevronRight, Copy, QrCode } from 'lucide-react';
import { useState } from 'react';
import type { Conversation } from '../../messaging';
import { useChatReader } from '../../messaging/store';
import { searchableRefusal } from './edits';
import { ACTION_FAILED, failureText } from './failure';
import { SwitchRow } from './Switch';
import { useCopiedFlag } from './useCopiedFlag';
import { useLiveFlag } from './useLiveFlag';

export interface SessionSectionProps {
  conversation: Conversation;
  manager: boolean;
  onOpenQr: () => void;
}

export function SessionSection({ conversation, manager, onOpenQr }: SessionSectionProps) {
  const read = useChatReader();
  const live = useLiveFlag();
  const { copied, copy } = useCopiedFlag();
  const [muteAllError, setMuteAllError] = useState<string | null>(null);
  const [searchableError, setSearchableError] = useState<string | null>(null);
  const { id, joinCode } = conversation;
  const muteAll = conversation.muteAll ?? false;
  const searchable = conversation.searchable ?? false;

  const toggleMuted = () => {
    const { muteConversation, unmuteConversation } = read();
    const change = conversation.muted ? unmuteConversation : muteConversation;
    change(id).catch(() => undefined);
  };

  const toggleMuteAll = () => {
    setMuteAllError(null);
    read().setMuteAll(id, !muteAll).catch((error: unknown) => {
      if (live.current) setMuteAllError(failureText(error, ACTION_FAILED));
    });
  };

  const toggleSearchable = () => {
    const refusal = searchableRefusal(!searchable, conversation.nameCustomized);
    setSearchableError(refusal);
    if (refusal) return;
    read().setGroupSearchable(id, !searchable).catch((error: unknown) => {
      if (live.current) setSearchableError(failureText(error, ACTION_FAILED));
    });
  };

  return (
    <div className="msg-group-section">
      <div className="msg-group-label">会话</div>
      {joinCode && (
        <>
          <button type="button" className="msg-fs-row msg-fs-row-btn" onClick={onOpenQr}>
            <span className="msg-fs-row-label">
              <span className="msg-fs-row-text">群二维码</span>
            </span>
            <span className="msg-group-qr-trailing">
              <QrCode size={16} />
              <ChevronRight size={16} />
            </span>
          </button>
          <div className="msg-fs-row">
            <span className="msg-fs-row-label">
              <span className="msg-fs-row-text">群号</span>
            </span>
            <button type="button" className="kit-ghost-btn msg-group-code" title="复制群号" onClick={() => copy(joinCode)}>
              <span className="msg-group-code-text">{joinCode}</span>
              {copied ? (
                <span className="msg-group-code-copied">
                  <Check size={12} />
                  已复制
                </span>
              ) : (
                <Copy size={14} />
              )}
            </button>
          </div>
        </>
      )}
      <SwitchRow label="消息免打扰" on={conversation.muted} onToggle={toggleMuted} />
      {manager && (
        <>
          <SwitchRow label="全员禁言" on={muteAll} onToggle={toggleMuteAll} />
          {muteAllError && <div className="msg-group-inline-err">{muteAllError}</div>}
          <SwitchRow
            label="可通过关键词搜索"
            sub="开启后任何人可通过群名搜到本群"
            on={searchable}
            onToggle={toggleSearchable}
          />
          {searchableError && <div className="msg-group-inline-err">{searchableError}</div>}
        </>
      )}
    </div>
  );
}
