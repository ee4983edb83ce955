// The group's avatar, name and head count; managers change the avatar and the name here.

import { Camera, ImagePlus, Pencil, RotateCcw } from 'lucide-react';
import clsx from 'clsx';
import { useLayoutEffect, useRef, useState, type ChangeEvent, type KeyboardEvent } from 'react';
import { apiUpload, type Conversation } from '../../messaging';
import { useChatSelector } from '../../messaging/store';
import { ContextMenu, type ContextMenuItem } from '../../kit';
import { avatarFileRefusal, GROUP_NAME_MAX_CHARS, nameToSave } from './edits';
import { ACTION_FAILED, failureText } from './failure';
import { GroupAvatar } from './GroupAvatar';
import { useLiveFlag } from './useLiveFlag';

export interface ProfileSectionProps {
  conversation: Conversation;
  manager: boolean;
  memberCount: number;
}

const MENU_GAP = 4;

export function ProfileSection({ conversation, manager, memberCount }: ProfileSectionProps) {
  const { renameGroupConversation, setGroupAvatar } = useChatSelector((s) => ({ renameGroupConversation: s.renameGroupConversation, setGroupAvatar: s.setGroupAvatar }));
  const live = useLiveFlag();
  const fileInput = useRef<HTMLInputElement>(null);
  const [avatarMenu, setAvatarMenu] = useState<{ x: number; y: number } | null>(null);
  const [avatarBusy, setAvatarBusy] = useState(false);
  const [avatarError, setAvatarError] = useState<string | null>(null);
  const [editingName, setEditingName] = useState(false);
  const [nameDraft, setNameDraft] = useState('');
  const [nameError, setNameError] = useState<string | null>(null);
  const skipNameSave = useRef(false);
  const nameInput = useRef<HTMLInputElement>(null);
  const hasImage = !!conversation.avatarUrl;

  useLayoutEffect(() => {
    if (!editingName) return;
    nameInput.current?.focus();
    nameInput.current?.select();
  }, [editingName]);

  const uploadAvatar = async (file: File) => {
    const refusal = avatarFileRefusal(file);
    if (refusal) {
      setAvatarError(refusal);
      return;
    }
    setAvatarError(null);
    setAvatarBusy(true);
    try {
      const upload = await apiUpload(file);
      await setGroupAvatar(conversation.id, upload.id);
    } catch (error) {
      if (live.current) setAvatarError(failureText(error, '更换头像失败，请稍后重试'));
    } finally {
      if (live.current) setAvatarBusy(false);
    }
  };

  const restoreDefault = () => {
    if (avatarBusy) return;
    setAvatarError(null);
    setGroupAvatar(conversation.id, null).catch((error: unknown) => {
      if (live.current) setAvatarError(failureText(error, ACTION_FAILED));
    });
  };

  const onFilePicked = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Cleared so picking the same file again still reports a change.
    event.target.value = '';
    if (file) void uploadAvatar(file);
  };

  const menuItems: ContextMenuItem[] = [
    { key: 'change', label: '更换头像', icon: ImagePlus, onClick: () => fileInput.current?.click() },
  ];
  if (hasImage) menuItems.push({ key: 'restore', label: '恢复默认头像', icon: RotateCcw, onClick: restoreDefault });

  const startNameEdit = () => {
    skipNameSave.current = false;
    setNameDraft(conversation.name);
    setNameError(null);
    setEditingName(true);
  };

  const finishNameEdit = () => {
    setEditingName(false);
    if (skipNameSave.current) {
      skipNameSave.current = false;
      return;
    }
    const name = nameToSave(nameDraft, conversation.name);
    if (name === null) return;
    renameGroupConversation(conversation.id, name).catch((error: unknown) => {
      if (live.current) setNameError(failureText(error, '修改失败，请稍后重试'));
    });
  };

  const onNameKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
      event.preventDefault();
      event.currentTarget.blur();
    } else if (event.key === 'Escape' && !event.nativeEvent.isComposing) {
      // The edit ends here; the panel must not close with it.
      event.stopPropagation();
      skipNameSave.current = true;
      event.currentTarget.blur();
    }
  };

  return (
    <div className="msg-group-profile">
      {manager ? (
        <button
          type="button"
          className={clsx('msg-group-avatar-btn', avatarBusy && 'busy')}
          title="更换群头像"
          onClick={(event) => {
            const rect = event.currentTarget.getBoundingClientRect();
            setAvatarMenu({ x: rect.left, y: rect.bottom + MENU_GAP });
          }}
        >
          <GroupAvatar group={conversation} size={44} />
          <span className="msg-group-avatar-mask">
            <Camera size={16} />
          </span>
        </button>
      ) : (
        <GroupAvatar group={conversation} size={44} />
      )}
      {manager && (
        <input ref={fileInput} type="file" accept="image/*" hidden onChange={onFilePicked} data-testid="group-avatar-file" />
      )}
      <div className="msg-group-profile-info">
        {editingName ? (
          <input
            className="msg-group-name-input"
            value={nameDraft}
            maxLength={GROUP_NAME_MAX_CHARS}
            aria-label="群名称"
            ref={nameInput}
            onChange={(event) => setNameDraft(event.target.value)}
            onKeyDown={onNameKey}
            onBlur={finishNameEdit}
          />
        ) : manager ? (
          <button type="button" className="msg-group-name" title="点击修改群名" onClick={startNameEdit}>
            <span>{conversation.name}</span>
            <Pencil size={12} />
          </button>
        ) : (
          <div className="msg-group-name readonly">{conversation.name}</div>
        )}
        <div className="msg-group-sub">{`共 ${memberCount} 人`}</div>
        {nameError && <div className="msg-group-inline-err">{nameError}</div>}
        {avatarError && <div className="msg-group-inline-err">{avatarError}</div>}
      </div>
      {avatarMenu && (
        <ContextMenu x={avatarMenu.x} y={avatarMenu.y} items={menuItems} onClose={() => setAvatarMenu(null)} />
      )}
    </div>
  );
}
