// The group announcement: clamped to three lines with a toggle when it runs longer; managers
// add, edit and save it.

import clsx from 'clsx';
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useChatSelector } from '../../messaging/store';
import { ANNOUNCEMENT_MAX_CHARS, announcementToSave } from './edits';
import { failureText } from './failure';
import { useLiveFlag } from './useLiveFlag';

export interface AnnouncementSectionProps {
  convId: string;
  announcement: string | null | undefined;
  manager: boolean;
}

export function AnnouncementSection({ convId, announcement, manager }: AnnouncementSectionProps) {
  const { setGroupAnnouncement } = useChatSelector((s) => ({ setGroupAnnouncement: s.setGroupAnnouncement }));
  const live = useLiveFlag();
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Expanding belongs to one text: a changed announcement shows clamped again.
  const [expandedText, setExpandedText] = useState<string | null>(null);
  const [overflows, setOverflows] = useState(false);
  const textRef = useRef<HTMLDivElement>(null);
  const savingRef = useRef(false);
  const text = announcement ?? '';
  const expanded = expandedText !== null && expandedText === text;

  useLayoutEffect(() => {
    const element = textRef.current;
    setOverflows(element ? element.scrollHeight - element.clientHeight > 1 : false);
  }, [text, expanded, editing]);

  const openEditor = () => {
    setDraft(text);
    setError(null);
    setEditing(true);
  };

  const save = async () => {
    if (savingRef.current) return;
    const next = announcementToSave(draft, announcement);
    if (next === null) {
      setEditing(false);
      return;
    }
    savingRef.current = true;
    setSaving(true);
    setError(null);
    try {
      await setGroupAnnouncement(convId, next);
      if (live.current) setEditing(false);
    } catch (failure) {
      if (live.current) setError(failureText(failure, '保存失败，请稍后重试'));
    } finally {
      savingRef.current = false;
      if (live.current) setSaving(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Escape' || event.nativeEvent.isComposing) return;
    event.stopPropagation();
    setEditing(false);
  };

  return (
    <div className="msg-group-section">
      <div className="msg-group-label-row">
        <span className="msg-group-label">群公告</span>
        {manager && !editing && (
          <button type="button" className="kit-link-btn msg-group-ann-action" onClick={openEditor}>
            {text !== '' ? '编辑' : '添加'}
          </button>
        )}
      </div>
      {editing ? (
        <>
          <textarea
            className="msg-group-ann-input"
            value={draft}
            maxLength={ANNOUNCEMENT_MAX_CHARS}
            placeholder="输入群公告…"
            aria-label="群公告"
            autoFocus
            onChange={(event) => setDraft(event.target.value)}
            onKeyDown={onKeyDown}
          />
          {error && <div className="msg-group-inline-err">{error}</div>}
          <div className="msg-group-ann-foot">
            <span className="msg-group-ann-count">{`${draft.length}/${ANNOUNCEMENT_MAX_CHARS}`}</span>
            <button type="button" className="btn-plain" onClick={() => setEditing(false)}>
              取消
            </button>
            <button type="button" className="btn-primary" disabled={saving} onClick={() => void save()}>
              {saving ? '保存中…' : '保存'}
            </button>
          </div>
        </>
      ) : text !== '' ? (
        <>
          <div ref={textRef} className={clsx('msg-group-ann-text', !expanded && 'clamped')}>
            {text}
          </div>
          {(overflows || expanded) && (
            <button
              type="button"
              className="kit-link-btn msg-group-ann-toggle"
              onClick={() => setExpandedText(expanded ? null : text)}
            >
              {expanded ? '收起' : '展开'}
            </button>
          )}
        </>
      ) : (
        <div className="msg-group-ann-empty">暂无群公告</div>
      )}
    </div>
  );
}
