import { ImagePlus, X } from 'lucide-react';
import { useLayoutEffect, useRef, useState, type ChangeEvent } from 'react';
import { Avatar } from '../account/avatar/Avatar';
import { apiCreateMoment, apiUpload, type MomentPost } from '../messaging';
import { useChatSelector } from '../messaging/store';
import { limitCharacters } from '../kit/characterLimit';
import { popIn } from '../theme/motion';
import {
  addPictureTitle,
  canPublish,
  MOMENT_MAX_IMAGES,
  MOMENT_TEXT_MAX_LENGTH,
  momentBody,
  uploadSizeOf,
} from './composerRules';
import { errorText, PUBLISH_FAILED } from './feedRules';
import { useComposerPictures } from './useComposerPictures';

export interface MomentComposerProps {
  onPublished: (post: MomentPost) => void;
}

/** The box above the feed: a text and up to nine pictures, uploaded when the post goes out. */
export function MomentComposer({ onPublished }: MomentComposerProps) {
  const { me } = useChatSelector((s) => ({ me: s.me }));
  const [text, setText] = useState('');
  const [publishing, setPublishing] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const { pictures, add, remove, clear } = useComposerPictures();
  const fileInput = useRef<HTMLInputElement>(null);
  const thumbs = useRef<HTMLDivElement>(null);
  const shownKeys = useRef<ReadonlySet<string>>(new Set());
  const publishingRef = useRef(false);
  const full = pictures.length >= MOMENT_MAX_IMAGES;
  const ready = canPublish(text, pictures.length);

  useLayoutEffect(() => {
    const keys = new Set(pictures.map((picture) => picture.key));
    const fresh = [...(thumbs.current?.querySelectorAll<HTMLElement>('.moments-composer-thumb') ?? [])].filter(
      (thumb) => !shownKeys.current.has(thumb.dataset.key ?? ''),
    );
    shownKeys.current = keys;
    if (fresh.length > 0) popIn(fresh);
  }, [pictures]);

  const pick = (event: ChangeEvent<HTMLInputElement>) => {
    add([...(event.target.files ?? [])]);
    // Cleared so that picking the same file again is a change too.
    event.target.value = '';
  };

  const publish = async () => {
    if (!ready || publishingRef.current) return;
    publishingRef.current = true;
    setPublishing(true);
    setError(null);
    try {
      const uploads = await Promise.all(pictures.map((picture) => apiUpload(picture.file, uploadSizeOf(picture))));
      const { post } = await apiCreateMoment(momentBody(text, uploads.map((upload) => upload.id)));
      clear();
      setText('');
      onPublished(post);
    } catch (failure) {
      setError(errorText(failure, PUBLISH_FAILED));
    } finally {
      publishingRef.current = false;
      setPublishing(false);
    }
  };

  return (
    <div className="moments-card moments-composer">
      {me && <Avatar name={me.name} color={me.avatarColor} size={40} userId={me.id} />}
      <div className="moments-composer-main">
        <textarea
          className="kit-textarea moments-composer-textarea"
          placeholder="分享新鲜事…"
          value={text}
          onChange={(event) => setText(limitCharacters(event.target.value, MOMENT_TEXT_MAX_LENGTH, text))}
        />
        {pictures.length > 0 && (
          <div ref={thumbs} className="moments-composer-imgs">
            {pictures.map((picture) => (
              <div key={picture.key} className="moments-composer-thumb" data-key={picture.key}>
                <img src={picture.url} alt={picture.file.name} draggable={false} />
                <button
                  type="button"
                  className="moments-composer-thumb-del"
                  title="移除图片"
                  onClick={() => remove(picture.key)}
                >
                  <X size={12} />
                </button>
              </div>
            ))}
          </div>
        )}
        <div className="moments-composer-foot">
          <input ref={fileInput} type="file" accept="image/*" multiple hidden onChange={pick} />
          <button
            type="button"
            className="icon-btn"
            title={addPictureTitle(pictures.length)}
            disabled={full || publishing}
            onClick={() => fileInput.current?.click()}
          >
            <ImagePlus size={18} />
          </button>
          {pictures.length > 0 && (
            <span className="moments-composer-count">
              {pictures.length}/{MOMENT_MAX_IMAGES}
            </span>
          )}
          {error !== null && <span className="moments-composer-err">{error}</span>}
          <button
            type="button"
            className="btn-primary moments-publish"
            disabled={publishing || !ready}
            onClick={() => void publish()}
          >
            {publishing ? '发布中…' : '发布'}
          </button>
        </div>
      </div>
    </div>
  );
}
