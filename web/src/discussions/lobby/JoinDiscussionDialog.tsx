import { useLayoutEffect, useState, type KeyboardEvent } from 'react';
import { isConfirmingEnter } from '../../contacts/dialogs/dialogRules';
import { apiJoinDiscussionByCode } from '../../messaging/api';
import { Modal } from '../../shell/kit';
import { readDiscussionCode } from './discussionTypes';
import { EntryDialogEnd } from './EntryDialogEnd';
import { useRoomEntry } from './useRoomEntry';

export interface JoinDiscussionDialogProps {
  open: boolean;
  onClose: () => void;
}

/** Enters a room by its code. */
export function JoinDiscussionDialog({ open, onClose }: JoinDiscussionDialogProps) {
  const [code, setCode] = useState('');
  const { busy, error, setError, enter } = useRoomEntry(open, onClose);

  useLayoutEffect(() => {
    if (open) setCode('');
  }, [open]);

  const submit = async () => {
    if (busy) return;
    const digits = readDiscussionCode(code);
    if (!digits) {
      setError('请输入讨论码');
      return;
    }
    await enter(() => apiJoinDiscussionByCode(digits), '加入失败，请重试');
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!isConfirmingEnter(event)) return;
    event.preventDefault();
    void submit();
  };

  return (
    <Modal open={open} title="加入讨论" onClose={onClose} canClose={!busy} cardClassName="dlob-dialog dlob-join">
      <div className="dlob-form">
        <label className="dlob-field">
          <span className="dlob-label">讨论码</span>
          <input
            className="afd-search dlob-code-input"
            value={code}
            inputMode="numeric"
            placeholder="输入讨论码"
            disabled={busy}
            onChange={(event) => {
              setCode(readDiscussionCode(event.target.value));
              setError(null);
            }}
            onKeyDown={onKeyDown}
          />
        </label>
      </div>
      <EntryDialogEnd
        error={error}
        busy={busy}
        label="加入"
        busyLabel="加入中…"
        submitDisabled={code === ''}
        onCancel={onClose}
        onSubmit={() => void submit()}
      />
    </Modal>
  );
}
