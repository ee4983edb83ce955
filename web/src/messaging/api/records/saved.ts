// Uploads, favourites and stickers.

import type { MessageAttachments, MessageRecord, MessageType } from './messages';

/** A stored file; its id is what messages, stickers, group avatars and moment images refer to. */
export interface Upload {
  id: string;
}

/** A saved message. */
export interface Favorite extends MessageAttachments {
  id: string;
  /** Paging key. */
  seq: number;
  createdAt: string;
  sourceSenderId: string;
  type: MessageType;
  text: string;
  record?: MessageRecord | null;
}

export interface Sticker {
  id: string;
  uploadId: string;
  url: string;
  width: number;
  height: number;
}
