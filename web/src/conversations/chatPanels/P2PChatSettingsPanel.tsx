// "聊天设置" of a one-to-one conversation: the peer's card, remark, pin, mute, blacklist,
// profile fields and deleting the friend.

import { Pencil, UserMinus } from 'lucide-react';
import clsx from 'clsx';
import { useCallback, useRef, useState, type KeyboardEvent } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import type { Conversation, User } from '../../messaging';
import { useChatReader, useChatSelector, type ChatStoreValue } from '../../messaging/store';
import { ConfirmDialog, useAnimatedClose } from '../../kit';
import { failureText } from '../groupSettings/failure';
import { SidePanel } from '../groupSettings/SidePanel';
import { fadePanelMask } from '../groupSettings/sidePanelMotion';
import { SwitchRow } from '../groupSettings/Switch';
import { useLiveFlag } from '../groupSettings/useLiveFlag';
import {
  BLOCK_CONFIRM_MESSAGE,
  BLOCK_FAILED,
  originalNameLine,
  profileFields,
  REMARK_MAX_CHARS,
  remarkToSave,
  REMOVE_FRIEND_FAILED,
  removeFriendMessage,
} from './peerSettings';

export interface P2PChatSettingsPanelProps {
  convId: string;
  onClose: () => void;
}

type Confirming = 'block' | 'remove';

export function P2PChatSettingsPanel({ convId, onClose }: P2PChatSettingsPanelProps) {
  const pickConversation = useCallback((s: ChatStoreValue) => s.conversations.find((entry) => entry.id === convId), [convId]);
  const conversation = useChatSelector(pickConversation);
  const { close } = useAnimatedClose(onClose, (done) => fadePanelMask('other', done));
  const peer = conversation?.type === 'p2p' ? conversation.peer : null;
  if (!conversation || !peer) return null;
  return (
    <SidePanel title="聊天设置" ariaLabel="聊天设置" dimBackground={false} onClose={close}>
      <PeerSettings key={peer.id} conversation={conversation} peer={peer} onRemoved={close} />
    </SidePanel>
  );
}

interface PeerSettingsProps {
  conversation: Conversation;
  peer: User;
  onRemoved: () => void;
}

// Keyed by the peer, so a change of peer ends an open edit and drops an open confirmation.
function PeerSettings({ conversation, peer, onRemoved }: PeerSettingsProps) {
  const pickPeer = useCallback(
    (s: ChatStoreValue) => ({
      isFriend: s.friends.some((friend) => friend.id === peer.id),
      view: s.getUser(peer.id),
      blocked: s.blocks.includes(peer.id),
      remark: s.remarks[peer.id],
    }),
    [peer.id],
  );
  const { isFriend, view, blocked, remark } = useChatSelector(pickPeer);
  const read = useChatReader();
  const live = useLiveFlag();
  const [confirming, setConfirming] = useState<Confirming | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const online = view.online ?? peer.online;
  const signature = view.signature ?? peer.signature ?? '';
  const original = originalNameLine(view);
  const fields = profileFields(peer);
  const convId = conversation.id;

  const togglePinned = () => {
    const { pinConversation, unpinConversation } = read();
    const change = conversation.pinned ? unpinConversation : pinConversation;
    change(convId).catch(() => undefined);
  };
  const toggleMuted = () => {
    const { muteConversation, unmuteConversation } = read();
    const change = conversation.muted ? unmuteConversation : muteConversation;
    change(convId).catch(() => undefined);
  };
  const toggleBlocked = () => {
    if (blocked) read().unblockUser(peer.id).catch(() => undefined);
    else setConfirming('block');
  };

  const closeConfirm = () => {
    if (busy) return;
    setConfirming(null);
    setError(null);
  };
  const runConfirmed = (action: () => Promise<void>, fallback: string, then?: () => void) => {
    if (busy) return;
    setBusy(true);
    setError(null);
    action().then(
      () => {
        if (!live.current) return;
        setBusy(false);
        setConfirming(null);
        then?.();
      },
      (failure: unknown) => {
        if (!live.current) return;
        setBusy(false);
        setError(failureText(failure, fallback));
      },
    );
  };

  return (
    <div className="msg-group-body">
      <div className="msg-fs-hero">
        <Avatar
          name={view.name}
          ownName={view.realName}
          color={view.avatarColor}
          size={64}
          online={online}
          userId={isFriend ? peer.id : undefined}
        />
        <div className="msg-fs-hero-name">{view.name}</div>
        {original && <div className="msg-fs-hero-realname">{original}</div>}
        {signature !== '' && <div className="msg-fs-hero-sig">{signature}</div>}
        <div className="msg-fs-hero-status">
          <span className={clsx('msg-fs-dot', online && 'on')} />
          {online ? '在线' : '离线'}
        </div>
      </div>

      {isFriend && <RemarkSection friendId={peer.id} remark={remark} />}

      <div className="msg-group-section">
        <div className="msg-group-label">会话</div>
        <SwitchRow label="置顶聊天" on={conversation.pinned} onToggle={togglePinned} />
        <SwitchRow label="消息免打扰" on={conversation.muted} onToggle={toggleMuted} />
        <SwitchRow label="加入黑名单" on={blocked} onToggle={toggleBlocked} />
      </div>

      {fields.length > 0 && (
        <div className="msg-group-section">
          <div className="msg-group-label">好友资料</div>
          {fields.map((field) => (
            <div key={field.label} className="msg-fs-info">
              <span className="msg-fs-info-label">{field.label}</span>
              <span className="msg-fs-info-value">{field.value}</span>
            </div>
          ))}
        </div>
      )}

      {isFriend && (
        <div className="msg-group-foot">
          <button type="button" className="msg-group-quit" onClick={() => setConfirming('remove')}>
            <UserMinus size={16} />
            删除好友
          </button>
        </div>
      )}

      <ConfirmDialog
        open={confirming === 'block'}
        title="加入黑名单"
        message={BLOCK_CONFIRM_MESSAGE}
        confirmLabel="加入黑名单"
        danger
        busy={busy}
        error={error}
        onConfirm={() => runConfirmed(() => read().blockUser(peer.id), BLOCK_FAILED)}
        onClose={closeConfirm}
      />
      <ConfirmDialog
        open={confirming === 'remove'}
        title="删除好友"
        message={removeFriendMessage(view.name)}
        confirmLabel="删除"
        danger
        busy={busy}
        error={error}
        onConfirm={() => runConfirmed(() => read().removeFriend(peer.id), REMOVE_FRIEND_FAILED, onRemoved)}
        onClose={closeConfirm}
      />
    </div>
  );
}

function RemarkSection({ friendId, remark }: { friendId: string; remark: string | undefined }) {
  const { setFriendRemark } = useChatSelector((s) => ({ setFriendRemark: s.setFriendRemark }));
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState('');
  const skipSave = useRef(false);

  const startEdit = () => {
    skipSave.current = false;
    setDraft(remark ?? '');
    setEditing(true);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      event.currentTarget.blur();
    } else if (event.key === 'Escape') {
      // The edit ends here; the panel must not close with it.
      event.stopPropagation();
      skipSave.current = true;
      event.currentTarget.blur();
    }
  };
  const endEdit = () => {
    setEditing(false);
    if (skipSave.current) return;
    const next = remarkToSave(draft, remark);
    // A failure is undone by the store.
    if (next !== null) setFriendRemark(friendId, next).catch(() => undefined);
  };

  return (
    <div className="msg-group-section">
      <div className="msg-group-label">备注</div>
      {editing ? (
        <input
          className="msg-group-name-input"
          value={draft}
          maxLength={REMARK_MAX_CHARS}
          placeholder="备注名，回车保存，空=清除"
          autoFocus
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={onKeyDown}
          onBlur={endEdit}
        />
      ) : (
        <div className="msg-fs-row">
          <span className={clsx('msg-fs-remark', remark === undefined && 'msg-fs-remark-empty')}>{remark ?? '未设置'}</span>
          <button type="button" className="icon-btn" title="编辑备注" aria-label="编辑备注" onClick={startEdit}>
            <Pencil size={14} />
          </button>
        </div>
      )}
    </div>
  );
}
