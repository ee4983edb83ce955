import { Lightbox } from './Lightbox';

export interface VideoViewerProps {
  url: string;
  name?: string;
  onClose: () => void;
}

export function VideoViewer({ url, name, onClose }: VideoViewerProps) {
  return (
    <Lightbox onClose={onClose}>
      <video className="im-video-player" src={url} title={name} controls autoPlay />
    </Lightbox>
  );
}
