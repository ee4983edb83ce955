import clsx from 'clsx';
import { useState } from 'react';
import { fitSize } from '../viewers/fitSize';
import { ImageViewer } from '../viewers/ImageViewer';
import type { MessageView } from './messageView';

export function fitImageBox(width: number | null | undefined, height: number | null | undefined) {
  return fitSize(width, height, 320, 360);
}

export function ImageBubble({ image }: { image: NonNullable<MessageView['image']> }) {
  const [loaded, setLoaded] = useState(false);
  const [viewing, setViewing] = useState(false);
  const box = fitImageBox(image.width, image.height);
  return (
    <>
      <div className={clsx('msg-image-box', !loaded && 'loading')} style={box ?? undefined}>
        <img
          className="msg-image-real"
          src={image.url}
          alt={image.name}
          title={image.name}
          draggable={false}
          style={box ?? undefined}
          onLoad={() => setLoaded(true)}
          onClick={() => setViewing(true)}
        />
      </div>
      {viewing && <ImageViewer url={image.url} name={image.name} onClose={() => setViewing(false)} />}
    </>
  );
}
