// Which videos may be sent, and how large their thumbnail is drawn.

import { VIDEO_MAX_BYTES, VIDEO_MAX_SEC, VIDEO_THUMB_MAX_SIDE } from './limits';

export const VIDEO_TOO_LARGE_TEXT = '视频超过 20MB，请压缩后再发送，或改用文件发送';
export const VIDEO_UNREADABLE_TEXT = '无法读取该视频，请检查文件格式';
export const VIDEO_NO_DURATION_TEXT = '无法读取视频时长，请检查文件格式';
export const VIDEO_TOO_LONG_TEXT = '视频时长不能超过 10 分钟，请剪辑后再发送';

/** Seconds into the video where the thumbnail is taken. */
export const THUMB_SEEK_SEC = 0.1;
export const THUMB_TIMEOUT_MS = 3000;
export const THUMB_JPEG_QUALITY = 0.8;
export const THUMB_FILE_NAME = 'video-thumb.jpg';

export function videoTooLarge(bytes: number): boolean {
  return bytes > VIDEO_MAX_BYTES;
}

export type VideoDurationCheck = { ok: true; durationSec: number } | { ok: false; message: string };

export function checkVideoDuration(duration: number): VideoDurationCheck {
  if (!Number.isFinite(duration) || duration <= 0) return { ok: false, message: VIDEO_NO_DURATION_TEXT };
  const durationSec = Math.max(Math.round(duration), 1);
  if (durationSec > VIDEO_MAX_SEC) return { ok: false, message: VIDEO_TOO_LONG_TEXT };
  return { ok: true, durationSec };
}

/** Scaled so the longer side is at most the thumbnail limit; never enlarged, each side at least 1 px. */
export function thumbnailSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, VIDEO_THUMB_MAX_SIDE / Math.max(width, height));
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

export function thumbSeekTime(duration: number): number {
  return Math.min(THUMB_SEEK_SEC, duration);
}
