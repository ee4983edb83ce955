import { ArrowRight, ImagePlus } from 'lucide-react';
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { Modal } from '../../kit';
import { avatarColorFor } from '../../theme/format';
import { useAuth } from '../AuthProvider';
import {
  REMOVE_FALLBACK_TEXT,
  SAVE_FALLBACK_TEXT,
  actionErrorText,
  pageAvatarDeps,
  removeAvatar,
  saveAvatar,
} from './avatarActions';
import { Avatar } from './Avatar';
import { usePreparedPicture } from './usePreparedPicture';

export interface ChangeAvatarDialogProps {
  open: boolean;
  onClose: () => void;
}

type Busy = 'save' | 'remove' | null;

/** Crops, uploads and removes the user's own photo. */
export function ChangeAvatarDialog({ open, onClose }: ChangeAvatarDialogProps) {
  const { user, patchUser } = useAuth();
  const slot = usePreparedPicture();
  const [busy, setBusy] = useState<Busy>(null);
  const [error, setError] = useState('');
  const input = useRef<HTMLInputElement>(null);
  // Each opening is its own session: what an earlier one started does not touch this one.
  const session = useRef(0);

  const { discard } = slot;
  useEffect(() => {
    if (open) return;
    session.current += 1;
    discard();
    setBusy(null);
    setError('');
  }, [open, discard]);

  const name = user?.name || user?.username || '我';
  const color = avatarColorFor(user?.id || name);
  const image = user?.image ?? '';
  const locked = slot.preparing || busy !== null;

  const pick = () => input.current?.click();

  const onFile = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Cleared so that choosing the same file again is a change too.
    event.target.value = '';
    if (file === undefined) return;
    setError('');
    slot.choose(file, setError);
  };

  const run = async (kind: 'save' | 'remove', action: () => Promise<void>, fallback: string) => {
    const mine = session.current;
    setError('');
    setBusy(kind);
    try {
      await action();
      if (mine === session.current) onClose();
    } catch (failure) {
      if (mine !== session.current) return;
      setError(actionErrorText(failure, fallback));
      setBusy(null);
    }
  };

  const deps = { ...pageAvatarDeps, patchUser };
  const save = () => {
    const prepared = slot.prepared;
    if (prepared === null || busy !== null) return;
    void run('save', () => saveAvatar(prepared.picture, user?.id, deps), SAVE_FALLBACK_TEXT);
  };
  const remove = () => {
    if (image === '' || busy !== null) return;
    void run('remove', () => removeAvatar(image, user?.id, deps), REMOVE_FALLBACK_TEXT);
  };

  return (
    <Modal open={open} title="更换头像" onClose={onClose} canClose={busy === null} cardClassName="cad-card">
      <div className="cad-body">
        <div className="cad-pair">
          <div className="cad-side">
            <Avatar name={name} color={color} size={84} userId={user?.id} />
            <span className="cad-caption">当前头像</span>
          </div>
          <ArrowRight className="cad-arrow" size={20} aria-hidden />
          <div className="cad-side">
            {slot.prepared === null ? (
              <button type="button" className="cad-pick" disabled={locked} onClick={pick}>
                <ImagePlus size={22} aria-hidden />
                <span>{slot.preparing ? '处理中…' : '选择图片'}</span>
              </button>
            ) : (
              <button type="button" className="cad-preview" title="重新选择" disabled={locked} onClick={pick}>
                <img src={slot.prepared.previewUrl} alt="" draggable={false} />
                <span className="cad-preview-mask">重新选择</span>
              </button>
            )}
            <span className="cad-caption">新头像</span>
          </div>
        </div>
        <p className="cad-hint">支持 JPG / PNG / WebP / GIF，将自动裁剪为方形并压缩（≤512px）</p>
        {error !== '' && (
          <p className="cad-error" role="alert">
            {error}
          </p>
        )}
      </div>
      <div className="cad-footer">
        {image !== '' && (
          <button type="button" className="cad-remove" disabled={busy !== null} onClick={remove}>
            {busy === 'remove' ? '移除中…' : '移除头像'}
          </button>
        )}
        <span className="cad-spacer" />
        <button type="button" className="btn-plain" disabled={busy !== null} onClick={onClose}>
          取消
        </button>
        <button type="button" className="btn-primary" disabled={slot.prepared === null || busy !== null} onClick={save}>
          {busy === 'save' ? '上传中…' : '保存'}
        </button>
      </div>
      <input ref={input} type="file" accept="image/*" hidden onChange={onFile} />
    </Modal>
  );
}
