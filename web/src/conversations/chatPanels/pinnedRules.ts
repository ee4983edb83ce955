// What the pinned-message panel shows for each pin.

import type { Message } from '../../messaging';
import { textPrefix } from '../message/textPrefix';
import { fitSize, type BoxSize } from '../viewers/fitSize';

export const PINNED_THUMB_BOX: BoxSize = { width: 140, height: 96 };

/**
 * Pins and search hits show at most three lines of a message: they draw its start, and the
 * engine would lay out the whole of a long text to cut it there.
 */
export const PANEL_TEXT_CHARS = 300;

/** The start of a message's text that a pin or a search hit shows. */
export function panelText(text: string | null | undefined): string {
  return textPrefix(text ?? '', PANEL_TEXT_CHARS);
}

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
