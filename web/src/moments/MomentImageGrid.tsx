import clsx from 'clsx';
import { useState } from 'react';
import { resolveMediaUrl, type MomentImage } from '../messaging';
import { ImageViewer } from '../conversations/viewers';
import { gridColumnsOf } from './cardRules';

export interface MomentImageGridProps {
  images: readonly MomentImage[];
}

/** The pictures of one post; a click opens the picture in the viewer. */
export function MomentImageGrid({ images }: MomentImageGridProps) {
  const [viewing, setViewing] = useState<string | null>(null);
  return (
    <>
      <div className={clsx('moments-grid', gridColumnsOf(images.length))}>
        {images.map((image, index) => {
          const url = resolveMediaUrl(image.url);
          return (
            <button
              key={image.uploadId || index}
              type="button"
              className="moments-grid-cell"
              onClick={() => setViewing(url)}
            >
              <img src={url} alt="" draggable={false} loading="lazy" />
            </button>
          );
        })}
      </div>
      {viewing !== null && <ImageViewer url={viewing} onClose={() => setViewing(null)} />}
    </>
  );
}
