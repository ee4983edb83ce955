// The invite view: pick friends who are not in the group yet and invite them.

import { useState } from 'react';
import { useChatSelector } from '../../messaging/store';
import { FriendPicker } from '../../contacts/dialogs/FriendPicker';
import { failureText } from './failure';
import type { InviteCandidate } from './people';
import { useLiveFlag } from './useLiveFlag';

export interface InviteViewProps {
  convId: string;
  /** My friends outside the group; null while the member list is missing. */
  candidates: readonly InviteCandidate[] | null;
  loadFailed: boolean;
  onDone: () => void;
}

export function InviteView({ convId, candidates, loadFailed, onDone }: InviteViewProps) {
  const { inviteMembers } = useChatSelector((s) => ({ inviteMembers: s.inviteMembers }));
  const live = useLiveFlag();
  const [selected, setSelected] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const toggle = (userId: string) =>
    setSelected((ids) => (ids.includes(userId) ? ids.filter((id) => id !== userId) : [...ids, userId]));

  const invite = async () => {
    if (busy || selected.length === 0) return;
    setBusy(true);
    setError(null);
    try {
      await inviteMembers(convId, selected);
      if (live.current) onDone();
    } catch (failure) {
      if (live.current) setError(failureText(failure, '邀请失败，请稍后重试'));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  return (
    <div className="msg-group-body msg-group-invite-body">
      <div className="msg-group-invite-list">
        {candidates === null ? (
          <div className="msg-group-hint">{loadFailed ? '成员加载失败' : '加载中…'}</div>
        ) : (
          <FriendPicker friends={candidates} selectedIds={selected} onToggle={toggle} emptyText="好友都已在群聊中" />
        )}
      </div>
      {error && <div className="msg-group-err">{error}</div>}
      <div className="msg-group-invite-foot">
        <button type="button" className="btn-plain" onClick={onDone}>
          取消
        </button>
        <button type="button" className="btn-primary" disabled={busy || selected.length === 0} onClick={() => void invite()}>
          {busy ? '邀请中…' : selected.length > 0 ? `邀请（${selected.length}）` : '邀请'}
        </button>
      </div>
    </div>
  );
}
