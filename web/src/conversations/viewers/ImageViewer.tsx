import { Lightbox } from './Lightbox';

export interface ImageViewerProps {
  url: string;
  name?: string;
  onClose: () => void;
}

export function ImageViewer({ url, name, onClose }: ImageViewerProps) {
  return (
    <Lightbox onClose={onClose}>
      <img className="msg-lightbox-img" src={url} alt={name || '图片'} draggable={false} />
    </Lightbox>
  );
}
