import { Pencil, Plus, Trash2, UserPlus } from 'lucide-react';
import { useLayoutEffect, useRef } from 'react';
import { fadeIn } from '../../theme/motion';
import type { ContactsHeader } from './contactsView';

export interface HeaderRename {
  active: boolean;
  text: string;
  onText: (text: string) => void;
  onCommit: () => void;
  onCancel: () => void;
}

export interface ContactsHeaderBarProps {
  header: ContactsHeader;
  rename: HeaderRename;
  onAddFriend: () => void;
  onCreateGroupChat: () => void;
  onStartRename: () => void;
  onDeleteGroup: () => void;
}

export function ContactsHeaderBar({
  header,
  rename,
  onAddFriend,
  onCreateGroupChat,
  onStartRename,
  onDeleteGroup,
}: ContactsHeaderBarProps) {
  const inputRef = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    const input = inputRef.current;
    if (!rename.active || !input) return;
    input.focus();
    input.select();
    fadeIn(input);
  }, [rename.active]);

  return (
    <header className="ct-main-head">
      <div className="ct-main-head-text">
        <div className="ct-breadcrumb">{header.breadcrumb}</div>
        <div className="ct-main-title-row">
          {rename.active ? (
            <input
              ref={inputRef}
              className="ct-rename-input"
              value={rename.text}
              onChange={(event) => rename.onText(event.target.value)}
              onBlur={rename.onCommit}
              onKeyDown={(event) => {
                if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
                  event.preventDefault();
                  rename.onCommit();
                } else if (event.key === 'Escape') {
                  event.preventDefault();
                  event.stopPropagation();
                  rename.onCancel();
                }
              }}
            />
          ) : (
            <h2 className="ct-main-title">{header.title}</h2>
          )}
          {header.count !== null ? <span className="ct-main-count">{header.count}</span> : null}
        </div>
      </div>
      <div className="ct-main-actions">
        {header.action === 'add-friend' ? (
          <button type="button" className="btn-primary ct-head-btn" onClick={onAddFriend}>
            <UserPlus size={15} />
            添加好友
          </button>
        ) : null}
        {header.action === 'create-group' ? (
          <button type="button" className="btn-primary ct-head-btn" onClick={onCreateGroupChat}>
            <Plus size={15} />
            创建群聊
          </button>
        ) : null}
        {header.action === 'manage-group' ? (
          <>
            <button type="button" className="btn-plain ct-head-btn" onClick={onStartRename}>
              <Pencil size={14} />
              重命名
            </button>
            <button type="button" className="btn-plain ct-head-btn ct-danger-plain" onClick={onDeleteGroup}>
              <Trash2 size={14} />
              删除分组
            </button>
          </>
        ) : null}
      </div>
    </header>
  );
}
