// What the pinned-message panel shows for each pin.

import type { Message } from '../../messaging';
import { fitSize, type BoxSize } from '../viewers/fitSize';

export const PINNED_THUMB_BOX: BoxSize = { width: 140, height: 96 };

export function pinnedTitle(count: number): string {
  return count > 0 ? `置顶消息（${count}）` : '置顶消息';
}

/** Whose photo the avatar loads: users only; the conversation speaking itself ("c_…") has none. */
export function senderPhotoId(senderId: string): string | undefined {
  return senderId.startsWith('c_') ? undefined : senderId;
}

/** The thumbnail of an image pin, fitted into its box; null for every other pin. */
export function pinnedThumb(message: Message): { url: string; size: BoxSize | null } | null {
  if (message.type !== 'image' || !message.image) return null;
  const { url, width, height } = message.image;
  return { url, size: fitSize(width, height, PINNED_THUMB_BOX.width, PINNED_THUMB_BOX.height) };
}
