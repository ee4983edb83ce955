import { useMemo, useState } from 'react';
import { useChatSelector } from '../../messaging/store';
import { Modal } from '../../kit';
import { failureText, toggleSelection } from './dialogRules';
import { FriendPicker } from './FriendPicker';
import {
  CREATE_FAILED_TEXT,
  GROUP_NAME_MAX_LENGTH,
  MAX_NEW_GROUP_MEMBERS,
  canCreateGroup,
} from './groupRules';

export interface CreateGroupDialogProps {
  open: boolean;
  onClose: () => void;
}

/** Starts a group chat with chosen friends; the store opens the new conversation. Nothing while closed. */
export function CreateGroupDialog({ open, onClose }: CreateGroupDialogProps) {
  // Mounted per opening, so every opening starts with an empty name and selection.
  return open ? <CreateGroupContent onClose={onClose} /> : null;
}

function CreateGroupContent({ onClose }: { onClose: () => void }) {
  const { friends, getUser, createGroupConversation } = useChatSelector((s) => ({ friends: s.friends, getUser: s.getUser, createGroupConversation: s.createGroupConversation }));
  const [name, setName] = useState('');
  const [selected, setSelected] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const entries = useMemo(() => friends.map((friend) => getUser(friend.id)), [friends, getUser]);
  const tooMany = selected.length > MAX_NEW_GROUP_MEMBERS;
  const creatable = canCreateGroup(selected.length, busy);

  const create = async () => {
    if (!creatable) return;
    setBusy(true);
    setError(null);
    try {
      await createGroupConversation(name, selected);
      onClose();
    } catch (failure) {
      setError(failureText(failure, CREATE_FAILED_TEXT));
      setBusy(false);
    }
  };

  return (
    <Modal open title="发起群聊" onClose={onClose} canClose={!busy} cardClassName="cdg-card">
      <div className="afd-searchbar">
        <input
          className="afd-search"
          value={name}
          maxLength={GROUP_NAME_MAX_LENGTH}
          placeholder="群名称（选填，默认为前三位成员名+「的群聊」）"
          aria-label="群名称"
          disabled={busy}
          onChange={(event) => setName(event.target.value)}
        />
      </div>
      <div className="afd-body">
        <FriendPicker
          friends={entries}
          selectedIds={selected}
          onToggle={(id) => {
            if (!busy) setSelected((current) => toggleSelection(current, id));
          }}
          emptyText="暂无好友，先去添加好友吧"
        />
      </div>
      {tooMany && <p className="afd-hint error">{`一次最多选择 ${MAX_NEW_GROUP_MEMBERS} 人`}</p>}
      {error !== null && (
        <p className="afd-hint error" role="alert">
          {error}
        </p>
      )}
      <div className="cdg-footer">
        <span className="cdg-footer-note">{`已选 ${selected.length} 人`}</span>
        <button type="button" className="btn-plain" disabled={busy} onClick={onClose}>
          取消
        </button>
        <button type="button" className="btn-primary" disabled={!creatable} onClick={() => void create()}>
          {busy ? '创建中…' : '创建'}
        </button>
      </div>
    </Modal>
  );
}
