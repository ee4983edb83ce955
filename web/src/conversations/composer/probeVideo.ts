// Reads a picked video's length and size in a hidden element and takes a thumbnail of its
// first frame. It settles exactly once and never rejects.

import type { VideoMeta } from '../../messaging/store';
import {
  THUMB_FILE_NAME,
  THUMB_JPEG_QUALITY,
  THUMB_TIMEOUT_MS,
  VIDEO_UNREADABLE_TEXT,
  checkVideoDuration,
  thumbSeekTime,
  thumbnailSize,
} from './videoRules';

export type VideoProbe = { ok: true; meta: VideoMeta } | { ok: false; message: string };

function encodeJpeg(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => {
    canvas.toBlob(resolve, 'image/jpeg', THUMB_JPEG_QUALITY);
  });
}

async function drawThumbnail(video: HTMLVideoElement): Promise<VideoMeta['thumb']> {
  const size = thumbnailSize(video.videoWidth, video.videoHeight);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  if (!context) return null;
  context.drawImage(video, 0, 0, size.width, size.height);
  const blob = await encodeJpeg(canvas);
  if (!blob) return null;
  return { file: new File([blob], THUMB_FILE_NAME, { type: 'image/jpeg' }), ...size };
}

export function probeVideo(file: File): Promise<VideoProbe> {
  return new Promise((resolve) => {
    const address = URL.createObjectURL(file);
    const video = document.createElement('video');
    let settled = false;
    let timer: number | undefined;

    const settle = (result: VideoProbe) => {
      if (settled) return;
      settled = true;
      window.clearTimeout(timer);
      video.onerror = null;
      video.onloadedmetadata = null;
      video.onseeked = null;
      video.removeAttribute('src');
      video.load();
      URL.revokeObjectURL(address);
      resolve(result);
    };

    video.onerror = () => settle({ ok: false, message: VIDEO_UNREADABLE_TEXT });
    video.onloadedmetadata = () => {
      const duration = checkVideoDuration(video.duration);
      if (!duration.ok) {
        settle(duration);
        return;
      }
      const { videoWidth: width, videoHeight: height } = video;
      const withThumb = (thumb: VideoMeta['thumb']) =>
        settle({ ok: true, meta: { durationSec: duration.durationSec, width, height, thumb } });
      if (width === 0 || height === 0) {
        withThumb(null);
        return;
      }
      // A frame that cannot be had in time is no reason to refuse the video.
      timer = window.setTimeout(() => withThumb(null), THUMB_TIMEOUT_MS);
      video.onerror = () => withThumb(null);
      video.onseeked = () => {
        drawThumbnail(video).then(withThumb, () => withThumb(null));
      };
      try {
        video.currentTime = thumbSeekTime(video.duration);
      } catch {
        withThumb(null);
      }
    };

    video.muted = true;
    video.preload = 'auto';
    video.src = address;
  });
}
