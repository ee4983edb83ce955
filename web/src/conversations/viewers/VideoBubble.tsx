import { Play } from 'lucide-react';
import clsx from 'clsx';
import { useState } from 'react';
import { formatDuration } from '../../theme/format';
import { fitSize } from './fitSize';
import { VideoViewer } from './VideoViewer';

export interface VideoBubbleProps {
  url: string;
  name: string;
  durationSec: number;
  thumb: { url: string; width: number; height: number } | null;
  maxWidth?: number;
  maxHeight?: number;
}

export function VideoBubble({ url, name, durationSec, thumb, maxWidth = 320, maxHeight = 360 }: VideoBubbleProps) {
  const [open, setOpen] = useState(false);
  const size = thumb ? fitSize(thumb.width, thumb.height, maxWidth, maxHeight) : null;
  return (
    <>
      <div
        className={clsx('im-video-box', !thumb && 'no-thumb')}
        title={name || '播放视频'}
        role="button"
        onClick={() => setOpen(true)}
      >
        {thumb && (
          <img
            className="im-video-thumb"
            src={thumb.url}
            alt={name || '视频封面'}
            draggable={false}
            style={size ? { width: size.width, height: size.height } : undefined}
          />
        )}
        <span className="im-video-play">
          <Play size={18} />
        </span>
        <span className="im-video-dur">{formatDuration(durationSec)}</span>
      </div>
      {open && <VideoViewer url={url} name={name} onClose={() => setOpen(false)} />}
    </>
  );
}
