import { useEffect, useState, type KeyboardEvent } from 'react';
import { Modal } from '../../shell/kit';
import { useLatest } from '../../shell/kit/useLatest';
import { canSaveText, limitText, saveErrorText } from './profileRules';

export interface ProfileTextDialogProps {
  open: boolean;
  onClose: () => void;
  title: string;
  /** What the field holds on each opening. */
  current: string;
  placeholder: string;
  hint: string;
  max: number;
  /** Whether a blank text is refused. */
  requireText: boolean;
  save: (text: string) => Promise<void>;
}

/** One line of the own profile edited in a small dialog: the nickname or the signature. */
export function ProfileTextDialog(props: ProfileTextDialogProps) {
  const { open, onClose, current, max, requireText, save } = props;
  const [text, setText] = useState(current);
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);

  // Only an opening refills the field; a later change of the current value leaves the typing alone.
  const currentRef = useLatest(current);
  useEffect(() => {
    if (!open) return;
    setText(currentRef.current);
    setError('');
    setSaving(false);
  }, [open, currentRef]);

  const savable = canSaveText(text, requireText, saving);

  const submit = async () => {
    if (!savable) return;
    setSaving(true);
    setError('');
    try {
      await save(text);
      onClose();
    } catch (failure) {
      setError(saveErrorText(failure));
    } finally {
      setSaving(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    // An input method confirms its candidate with Enter; that is not a save.
    if (event.nativeEvent.isComposing || event.keyCode === 229) return;
    event.preventDefault();
    void submit();
  };

  return (
    <Modal open={open} title={props.title} onClose={onClose} canClose={!saving} cardClassName="sig-dialog">
      <div className="sig-body">
        <div className="sig-field">
          <input
            className="sig-input"
            value={text}
            placeholder={props.placeholder}
            maxLength={max}
            onChange={(event) => {
              setText(limitText(event.target.value, max));
              setError('');
            }}
            onKeyDown={onKeyDown}
          />
          <span className="sig-count">{`${text.length}/${max}`}</span>
        </div>
        <p className="sig-hint">{props.hint}</p>
        {error !== '' && (
          <p className="sig-error" role="alert">
            {error}
          </p>
        )}
      </div>
      <div className="sig-footer">
        <button type="button" className="btn-plain" disabled={saving} onClick={onClose}>
          取消
        </button>
        <button type="button" className="btn-primary" disabled={!savable} onClick={() => void submit()}>
          {saving ? '保存中…' : '保存'}
        </button>
      </div>
    </Modal>
  );
}
