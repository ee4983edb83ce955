// Uploads, favourites and stickers.

import { z } from 'zod';
import { id, int, num, optional, text } from '../read/members';
import { messageAttachmentsSchema, messageRecordSchema, messageTypeSchema } from './messages';

export const uploadSchema = z.object({ id });

/** A stored file; its id is what messages, stickers, group avatars and moment images refer to. */
export type Upload = z.output<typeof uploadSchema>;

export const favoriteSchema = messageAttachmentsSchema.extend({
  id,
  /** Paging key. */
  seq: int,
  createdAt: text,
  sourceSenderId: id,
  type: messageTypeSchema,
  text,
  record: optional(messageRecordSchema),
});

/** A saved message. */
export type Favorite = z.output<typeof favoriteSchema>;

export const stickerSchema = z.object({
  id,
  uploadId: id,
  url: text,
  width: num,
  height: num,
});

export type Sticker = z.output<typeof stickerSchema>;
