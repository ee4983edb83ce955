import clsx from 'clsx';
import { useLayoutEffect, useState, type KeyboardEvent } from 'react';
import { isConfirmingEnter } from '../../contacts/dialogs/dialogRules';
import { apiCreateDiscussion, type DiscussionType, type DiscussionVisibility } from '../../messaging/api';
import { Modal } from '../../kit';
import { DISCUSSION_TYPES, limitDiscussionTitle } from './discussionTypes';
import { EntryDialogEnd } from './EntryDialogEnd';
import { useRoomEntry } from './useRoomEntry';

export interface CreateDiscussionDialogProps {
  open: boolean;
  onClose: () => void;
}

const VISIBILITIES: readonly { key: DiscussionVisibility; label: string; note: string }[] = [
  { key: 'public', label: '公开', note: '进讨论页，也可凭码加入' },
  { key: 'private', label: '私密', note: '不进列表，凭码或邀请加入' },
];

/** Starts a room and enters it. */
export function CreateDiscussionDialog({ open, onClose }: CreateDiscussionDialogProps) {
  const [title, setTitle] = useState('');
  const [type, setType] = useState<DiscussionType>('meeting');
  const [visibility, setVisibility] = useState<DiscussionVisibility>('public');
  const { busy, error, setError, enter } = useRoomEntry(open, onClose);

  useLayoutEffect(() => {
    if (!open) return;
    setTitle('');
    setType('meeting');
    setVisibility('public');
  }, [open]);

  const submit = async () => {
    if (busy) return;
    const trimmed = title.trim();
    if (!trimmed) {
      setError('请输入讨论标题');
      return;
    }
    await enter(() => apiCreateDiscussion({ title: trimmed, type, visibility }), '发起失败，请重试');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!isConfirmingEnter(event)) return;
    event.preventDefault();
    void submit();
  };

  return (
    <Modal open={open} title="发起讨论" onClose={onClose} canClose={!busy} cardClassName="dlob-dialog dlob-create">
      <div className="dlob-form">
        <label className="dlob-field">
          <span className="dlob-label">标题</span>
          <input
            className="afd-search"
            value={title}
            placeholder="给这场讨论起个名字"
            disabled={busy}
            onChange={(event) => {
              setTitle(limitDiscussionTitle(event.target.value, title));
              setError(null);
            }}
            onKeyDown={onKeyDown}
          />
        </label>
        <div className="dlob-field">
          <span className="dlob-label">类型</span>
          <div className="dlob-filters" role="group" aria-label="类型">
            {DISCUSSION_TYPES.map((entry) => (
              <button
                key={entry.key}
                type="button"
                className={clsx('kit-chip dlob-chip', type === entry.key && 'is-active')}
                aria-pressed={type === entry.key}
                disabled={busy}
                onClick={() => setType(entry.key)}
              >
                {entry.label}
              </button>
            ))}
          </div>
        </div>
        <div className="dlob-field">
          <span className="dlob-label">可见性</span>
          <div className="dlob-visibility" role="radiogroup" aria-label="可见性">
            {VISIBILITIES.map((entry) => (
              <button
                key={entry.key}
                type="button"
                role="radio"
                aria-checked={visibility === entry.key}
                className={clsx('dlob-visibility-option', visibility === entry.key && 'is-active')}
                disabled={busy}
                onClick={() => setVisibility(entry.key)}
              >
                <span className="dlob-visibility-label">{entry.label}</span>
                <span className="dlob-visibility-note">{entry.note}</span>
              </button>
            ))}
          </div>
        </div>
      </div>
      <EntryDialogEnd
        error={error}
        busy={busy}
        label="发起"
        busyLabel="创建中…"
        onCancel={onClose}
        onSubmit={() => void submit()}
      />
    </Modal>
  );
}
