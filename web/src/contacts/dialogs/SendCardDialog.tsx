import { Search } from 'lucide-react';
import { memo, useLayoutEffect, useMemo, useState } from 'react';
import { useChatSelectorWhile, type ChatStoreValue } from '../../messaging/store';
import { Modal } from '../../kit';
import { filterFriends } from './dialogRules';
import { PickRow } from './PickRow';

export interface SendCardDialogProps {
  open: boolean;
  onClose: () => void;
  /** Receives the chosen friend's id; closing and sending are the caller's. */
  onPick: (userId: string) => void;
}

const pickFriends = (s: ChatStoreValue) => ({ friends: s.friends, getUser: s.getUser });

/** Picks the one friend whose contact card goes into the open conversation; closed, news leaves it undrawn. */
export const SendCardDialog = memo(function SendCardDialog({ open, onClose, onPick }: SendCardDialogProps) {
  const { friends, getUser } = useChatSelectorWhile(open, pickFriends);
  const [filter, setFilter] = useState('');
  const [chosenId, setChosenId] = useState<string | null>(null);

  // Before paint, so a reopened dialog never shows the last choice.
  useLayoutEffect(() => {
    if (!open) return;
    setFilter('');
    setChosenId(null);
  }, [open]);

  const entries = useMemo(
    () =>
      friends.map((friend) => {
        const view = getUser(friend.id);
        return { id: friend.id, name: view.name, realName: friend.name, avatarColor: view.avatarColor };
      }),
    [friends, getUser],
  );
  const shown = filterFriends(entries, filter);
  const chosen = entries.find((entry) => entry.id === chosenId);

  return (
    <Modal open={open} title="发送名片" onClose={onClose} cardClassName="cdg-card">
      <div className="afd-searchbar">
        <label className="cdg-filter">
          <Search size={14} aria-hidden />
          <input
            className="kit-input cdg-filter-input"
            value={filter}
            placeholder="搜索好友"
            onChange={(event) => setFilter(event.target.value)}
          />
        </label>
      </div>
      <div className="afd-body">
        {shown.length === 0 ? (
          <div className="afd-empty">{filter.trim() ? '未找到相关好友' : '还没有好友'}</div>
        ) : (
          <div className="cdg-list" role="group" aria-label="好友">
            {shown.map((entry) => (
              <PickRow
                key={entry.id}
                userId={entry.id}
                name={entry.name}
                ownName={entry.realName}
                avatarColor={entry.avatarColor}
                chosen={entry.id === chosenId}
                onClick={() => setChosenId(entry.id === chosenId ? null : entry.id)}
              />
            ))}
          </div>
        )}
      </div>
      <div className="cdg-footer">
        <span className="cdg-footer-note">{chosen ? `将发送「${chosen.name}」的名片` : '选择一位好友'}</span>
        <button type="button" className="btn-plain" onClick={onClose}>
          取消
        </button>
        <button
          type="button"
          className="btn-primary"
          disabled={!chosen}
          onClick={() => {
            if (chosen) onPick(chosen.id);
          }}
        >
          发送
        </button>
      </div>
    </Modal>
  );
});
