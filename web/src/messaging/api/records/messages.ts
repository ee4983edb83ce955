// Messages of a conversation and their attachments. Attachment `url`s may be server-relative
// (shown through resolveMediaUrl); a pending copy holds a local preview address, an empty
// `uploadId` and the file's `mime` instead.

/** Pending copies take seqs from here upwards so they sort after every server message. */
export const TEMP_SEQ_BASE = 2 ** 52;

export type MessageType = 'text' | 'image' | 'file' | 'voice' | 'video' | 'card' | 'record' | 'system' | 'call';

interface MessageAttachment {
  uploadId: string;
  url: string;
  name: string;
  /** Bytes. */
  size: number;
  /** Media type of the local file; pending copies only. */
  mime?: string;
}

export interface MessageImage extends MessageAttachment {
  width: number | null;
  height: number | null;
}

export type MessageFile = MessageAttachment;

export interface MessageVoice extends MessageAttachment {
  durationSec: number;
}

export interface MessageVideoThumb {
  uploadId: string;
  url: string;
  width: number;
  height: number;
}

export interface MessageVideo extends MessageAttachment {
  durationSec: number;
  width: number | null;
  height: number | null;
  thumb: MessageVideoThumb | null;
}

/** Contact card; `username` is the shown handle (`displayUsername`, else `username`). */
export interface MessageCard {
  userId: string;
  name: string;
  username: string;
  avatarColor: string;
}

/** The attachment of each kind, present for a message of that kind. */
export interface MessageAttachments {
  image?: MessageImage | null;
  file?: MessageFile | null;
  voice?: MessageVoice | null;
  video?: MessageVideo | null;
  card?: MessageCard | null;
}

export interface MessageRecordItem extends MessageAttachments {
  senderName: string;
  createdAt: string;
  type: MessageType;
  text: string;
}

/** A merged chat record made by merge-forward. */
export interface MessageRecord {
  title: string;
  preview: string[];
  items: MessageRecordItem[];
}

export type CallKind = 'audio' | 'video';

export interface MessageCall {
  kind: CallKind;
  status: 'completed' | 'missed' | 'declined' | 'canceled';
  durationSec: number;
}

export interface MessageReply {
  id: string;
  senderId: string;
  type: MessageType;
  text: string;
  recalled?: boolean | null;
}

export interface MessageReaction {
  emoji: string;
  count: number;
  userIds: string[];
}

export interface MessagePin {
  /** User id of who pinned it. */
  by: string;
  at: string;
}

export interface Message extends MessageAttachments {
  /** Server id; a pending copy uses its `clientId`. */
  id: string;
  clientId?: string | null;
  seq: number;
  conversationId: string;
  /** A value beginning with "c_" means the conversation itself speaks. */
  senderId: string;
  type: MessageType;
  /** The text of a text message, else a preview such as "[图片]". */
  text: string;
  record?: MessageRecord | null;
  call?: MessageCall | null;
  replyTo?: MessageReply | null;
  mentions?: string[] | null;
  reactions?: MessageReaction[] | null;
  pinned?: MessagePin | null;
  recalled: boolean;
  createdAt: string;
  /** Client only: being sent. */
  pending?: boolean;
  /** Client only: sending failed; may be retried. */
  failed?: boolean;
}

/**
 * A window of a conversation's messages. `hasMore`: older messages exist; windows around or
 * after a position also tell `hasMoreBefore` and `hasMoreAfter`.
 */
export interface MessagePage {
  messages: Message[];
  hasMore: boolean;
  hasMoreBefore?: boolean | null;
  hasMoreAfter?: boolean | null;
}
