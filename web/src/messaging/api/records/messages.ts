// Messages of a conversation and their attachments. Attachment `url`s may be server-relative
// (shown through resolveMediaUrl); a pending copy holds a local preview address, an empty
// `uploadId` and the file's `mime` instead.

import { z } from 'zod';
import {
  clientOnly,
  flag,
  id,
  idList,
  int,
  listOf,
  num,
  optional,
  orNull,
  text,
  textList,
} from '../read/members';

/** Pending copies take seqs from here upwards so they sort after every server message. */
export const TEMP_SEQ_BASE = 2 ** 52;

export const messageTypeSchema = z.enum(['text', 'image', 'file', 'voice', 'video', 'card', 'record', 'system', 'call']);

export type MessageType = z.output<typeof messageTypeSchema>;

const attachment = {
  uploadId: id,
  url: text,
  name: text,
  /** Bytes. */
  size: num,
  /** Media type of the local file; pending copies only. */
  mime: clientOnly<string>(),
};

export const messageImageSchema = z.object({
  ...attachment,
  width: orNull(num),
  height: orNull(num),
});

export type MessageImage = z.output<typeof messageImageSchema>;

export const messageFileSchema = z.object(attachment);

export type MessageFile = z.output<typeof messageFileSchema>;

export const messageVoiceSchema = z.object({ ...attachment, durationSec: num });

export type MessageVoice = z.output<typeof messageVoiceSchema>;

export const messageVideoThumbSchema = z.object({
  uploadId: id,
  url: text,
  width: num,
  height: num,
});

export type MessageVideoThumb = z.output<typeof messageVideoThumbSchema>;

export const messageVideoSchema = z.object({
  ...attachment,
  durationSec: num,
  width: orNull(num),
  height: orNull(num),
  thumb: orNull(messageVideoThumbSchema),
});

export type MessageVideo = z.output<typeof messageVideoSchema>;

export const messageCardSchema = z.object({
  userId: id,
  name: text,
  username: text,
  avatarColor: text,
});

/** Contact card; `username` is the shown handle (`displayUsername`, else `username`). */
export type MessageCard = z.output<typeof messageCardSchema>;

/** The attachment of each kind, present for a message of that kind. */
const attachments = {
  image: optional(messageImageSchema),
  file: optional(messageFileSchema),
  voice: optional(messageVoiceSchema),
  video: optional(messageVideoSchema),
  card: optional(messageCardSchema),
};

export const messageAttachmentsSchema = z.object(attachments);

export type MessageAttachments = z.output<typeof messageAttachmentsSchema>;

export const messageRecordItemSchema = z.object({
  ...attachments,
  senderName: text,
  createdAt: text,
  type: messageTypeSchema,
  text,
});

export type MessageRecordItem = z.output<typeof messageRecordItemSchema>;

export const messageRecordSchema = z.object({
  title: text,
  preview: textList,
  items: listOf('messageRecordItem', messageRecordItemSchema),
});

/** A merged chat record made by merge-forward. */
export type MessageRecord = z.output<typeof messageRecordSchema>;

/** Without a kind a call is an audio call. */
export const callKindSchema = z.enum(['audio', 'video']).catch('audio');

export type CallKind = z.output<typeof callKindSchema>;

export const messageCallSchema = z.object({
  kind: callKindSchema,
  status: z.enum(['completed', 'missed', 'declined', 'canceled', 'failed']),
  durationSec: num,
});

export type MessageCall = z.output<typeof messageCallSchema>;

export const messageReplySchema = z.object({
  id,
  senderId: id,
  type: messageTypeSchema,
  text,
  recalled: optional(flag),
});

export type MessageReply = z.output<typeof messageReplySchema>;

export const messageReactionSchema = z.object({
  emoji: text,
  count: int,
  userIds: idList,
});

export type MessageReaction = z.output<typeof messageReactionSchema>;

export const messagePinSchema = z.object({
  /** User id of who pinned it. */
  by: id,
  at: text,
});

export type MessagePin = z.output<typeof messagePinSchema>;

export const messageSchema = z.object({
  ...attachments,
  /** Server id; a pending copy uses its `clientId`. */
  id,
  clientId: optional(id),
  seq: int,
  conversationId: id,
  /** A value beginning with "c_" means the conversation itself speaks. */
  senderId: id,
  type: messageTypeSchema,
  /** The text of a text message, else a preview such as "[图片]". */
  text,
  record: optional(messageRecordSchema),
  call: optional(messageCallSchema),
  replyTo: optional(messageReplySchema),
  mentions: optional(idList),
  reactions: optional(listOf('messageReaction', messageReactionSchema)),
  pinned: optional(messagePinSchema),
  recalled: flag,
  createdAt: text,
  /** Client only: being sent. */
  pending: clientOnly<boolean>(),
  /** Client only: sending failed; may be retried. */
  failed: clientOnly<boolean>(),
});

export type Message = z.output<typeof messageSchema>;

export const messagePageSchema = z.object({
  messages: listOf('message', messageSchema),
  hasMore: flag,
  hasMoreBefore: optional(flag),
  hasMoreAfter: optional(flag),
});

/**
 * A window of a conversation's messages. `hasMore`: older messages exist; windows around or
 * after a position also tell `hasMoreBefore` and `hasMoreAfter`.
 */
export type MessagePage = z.output<typeof messagePageSchema>;
