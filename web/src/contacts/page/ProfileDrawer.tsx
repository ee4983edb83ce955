import clsx from 'clsx';
import { gsap } from 'gsap';
import { MessageCircle, Pencil, Phone, Video, X } from 'lucide-react';
import { useLayoutEffect, useRef, useState } from 'react';
import { FriendAvatar } from './FriendAvatar';
import { MOTION_DURATIONS, MOTION_EASES, runMotion } from '../../theme/motion';
import type { FriendRow } from './contactsView';

export const REMARK_MAX_LENGTH = 30;

export interface ProfileDrawerGroup {
  id: string;
  name: string;
}

export interface ProfileDrawerProps {
  /** The last known record; null before any friend was chosen. */
  user: FriendRow | null;
  userId: string | null;
  open: boolean;
  onClose: () => void;
  // Each handler below is absent when the user is not (or no longer) a friend.
  onSendMessage?: () => void;
  groups: readonly ProfileDrawerGroup[];
  memberGroupIds: readonly string[];
  onToggleGroup?: (groupId: string, member: boolean) => void;
  remark: string;
  onSaveRemark?: (remark: string) => void;
  /** Raised to put the remark field into editing. */
  remarkEditSignal: number;
  onRemoveFriend?: () => void;
}

const orDash = (value: string | null | undefined) => value || '-';

interface EditKey {
  userId: string | null;
  open: boolean;
  signal: number;
}

export function ProfileDrawer(props: ProfileDrawerProps) {
  const { user, userId, open, onClose, remarkEditSignal, onSaveRemark, remark } = props;
  const contentRef = useRef<HTMLDivElement>(null);
  const remarkInputRef = useRef<HTMLInputElement>(null);
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState('');
  const [seen, setSeen] = useState<EditKey>({ userId, open, signal: remarkEditSignal });
  // Enter saves and the blur of the vanishing input follows: only the first end counts.
  const editSession = useRef(false);

  // Another user or a reopened drawer ends editing; a raised signal starts it.
  if (seen.userId !== userId || seen.open !== open || seen.signal !== remarkEditSignal) {
    const raised = seen.signal !== remarkEditSignal;
    setSeen({ userId, open, signal: remarkEditSignal });
    const startEditing = raised && open && onSaveRemark !== undefined;
    setEditing(startEditing);
    editSession.current = startEditing;
    if (startEditing) setDraft(remark);
  }

  useLayoutEffect(() => {
    const content = contentRef.current;
    if (!open || !content) return;
    runMotion(
      content,
      () => {
        gsap.fromTo(
          content,
          { opacity: 0, x: 24 },
          { opacity: 1, x: 0, duration: MOTION_DURATIONS.m, ease: MOTION_EASES.outStrong, clearProps: 'transform,opacity' },
        );
      },
      { opacity: 1, x: 0 },
    );
  }, [open]);

  useLayoutEffect(() => {
    if (editing) remarkInputRef.current?.focus();
  }, [editing]);

  const startEdit = () => {
    if (!onSaveRemark) return;
    editSession.current = true;
    setDraft(remark);
    setEditing(true);
  };

  const endEdit = (save: boolean) => {
    if (!editSession.current) return;
    editSession.current = false;
    setEditing(false);
    const next = draft.trim();
    if (save && onSaveRemark && next !== remark) onSaveRemark(next);
  };

  return (
    <aside className={clsx('ct-drawer', open && 'is-open')} aria-hidden={!open} inert={!open}>
      {user ? (
        <div ref={contentRef} className="ct-drawer-content">
          <button type="button" className="icon-btn ct-drawer-close" aria-label="关闭" title="关闭" onClick={onClose}>
            <X size={16} />
          </button>
          <div className="ct-drawer-head">
            <FriendAvatar friend={user} size={64} />
            <div className="ct-drawer-name">{user.name}</div>
            {user.realName !== user.name ? <div className="ct-drawer-real">原名：{user.realName}</div> : null}
            <div className="ct-drawer-status">
              <span className={clsx('ct-status-dot', user.online && 'is-online')} />
              {user.online ? '在线' : '离线'}
            </div>
          </div>
          <div className="ct-drawer-actions">
            <button
              type="button"
              className="btn-primary ct-drawer-send"
              disabled={!props.onSendMessage}
              onClick={props.onSendMessage}
            >
              <MessageCircle size={15} />
              发消息
            </button>
            <button type="button" className="ct-square-btn" aria-label="语音通话" title="语音通话">
              <Phone size={16} />
            </button>
            <button type="button" className="ct-square-btn" aria-label="视频通话" title="视频通话">
              <Video size={16} />
            </button>
          </div>
          {props.onToggleGroup ? <GroupTags {...props} onToggleGroup={props.onToggleGroup} /> : null}
          <dl className="ct-info">
            {onSaveRemark ? (
              <div className="ct-info-row">
                <dt>备注</dt>
                <dd className="ct-remark">
                  {editing ? (
                    <input
                      ref={remarkInputRef}
                      className="ct-remark-input"
                      maxLength={REMARK_MAX_LENGTH}
                      placeholder="备注名，回车保存，空=清除"
                      value={draft}
                      onChange={(event) => setDraft(event.target.value)}
                      onBlur={() => endEdit(true)}
                      onKeyDown={(event) => {
                        if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
                          event.preventDefault();
                          endEdit(true);
                        } else if (event.key === 'Escape') {
                          event.preventDefault();
                          event.stopPropagation();
                          endEdit(false);
                        }
                      }}
                    />
                  ) : (
                    <>
                      <span className={clsx('ct-remark-text', !remark && 'is-muted')}>{remark || '未设置'}</span>
                      <button type="button" className="icon-btn" title="编辑备注" aria-label="编辑备注" onClick={startEdit}>
                        <Pencil size={13} />
                      </button>
                    </>
                  )}
                </dd>
              </div>
            ) : null}
            {(
              [
                ['部门', user.department],
                ['职位', user.title],
                ['邮箱', user.email],
                ['手机', user.mobile],
                ['城市', user.city],
              ] as const
            ).map(([label, value]) => (
              <div className="ct-info-row" key={label}>
                <dt>{label}</dt>
                <dd>{orDash(value)}</dd>
              </div>
            ))}
          </dl>
          {props.onRemoveFriend ? (
            <button type="button" className="ct-drawer-remove" onClick={props.onRemoveFriend}>
              删除好友
            </button>
          ) : null}
        </div>
      ) : null}
    </aside>
  );
}

function GroupTags({
  groups,
  memberGroupIds,
  onToggleGroup,
}: Pick<ProfileDrawerProps, 'groups' | 'memberGroupIds'> & { onToggleGroup: (groupId: string, member: boolean) => void }) {
  return (
    <div className="ct-tags">
      <div className="ct-tags-label">分组（可多选，仅作标签，好友恒在「我的好友」）</div>
      {groups.length === 0 ? (
        <div className="ct-tags-empty">还没有分组，去左侧「好友分组」新建</div>
      ) : (
        <div className="ct-tags-list">
          {groups.map((group) => {
            const member = memberGroupIds.includes(group.id);
            return (
              <label key={group.id} className={clsx('ct-tag-check', member && 'is-checked')}>
                <input type="checkbox" checked={member} onChange={() => onToggleGroup(group.id, !member)} />
                <span>{group.name}</span>
              </label>
            );
          })}
        </div>
      )}
    </div>
  );
}
