// The saved-sticker list and which pictures may join it.

import type { Sticker } from '../../messaging/api';
import { STICKER_MAX_BYTES } from './limits';

export const STICKER_NOT_IMAGE_TEXT = '只能添加图片为表情';
export const STICKER_TOO_LARGE_TEXT = '图片超过 20MB，无法添加为表情';
export const STICKER_ADD_FAILED_TEXT = '添加失败，请稍后重试';
export const STICKER_DELETE_FAILED_TEXT = '删除失败，请稍后重试';

/** Why a picked file cannot become a sticker, or null when it can. */
export function stickerRefusal(file: { type: string; size: number }): string | null {
  if (!file.type.startsWith('image/')) return STICKER_NOT_IMAGE_TEXT;
  if (file.size > STICKER_MAX_BYTES) return STICKER_TOO_LARGE_TEXT;
  return null;
}

/** The new sticker first; an older entry with its id goes. */
export function withStickerFirst(list: readonly Sticker[], sticker: Sticker): Sticker[] {
  return [sticker, ...list.filter((entry) => entry.id !== sticker.id)];
}

export function withoutSticker(list: readonly Sticker[], id: string): Sticker[] {
  return list.filter((entry) => entry.id !== id);
}
