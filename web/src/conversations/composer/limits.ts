// Limits of what the composer accepts and sends.

export const MENTION_QUERY_MAX = 20;
export const VOICE_MAX_SEC = 300;
export const VIDEO_MAX_SEC = 600;
export const VIDEO_MAX_BYTES = 20 * 1024 * 1024;
export const VIDEO_THUMB_MAX_SIDE = 640;
export const STICKER_MAX_BYTES = 20 * 1024 * 1024;
