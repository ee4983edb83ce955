// What the messaging server keeps beside the shared users: conversations with their
// messages, contacts, saved things, uploads, moments, calls and discussion rooms.
import type { MessageType } from '../model.js';

export type { MessageType } from '../model.js';
export type MemberRole = 'owner' | 'admin' | 'member';
export type CallKind = 'audio' | 'video';

export interface ImageAttachment {
  uploadId: string;
  url: string;
  name: string;
  size: number;
  width: number | null;
  height: number | null;
}

export interface FileAttachment {
  uploadId: string;
  url: string;
  name: string;
  size: number;
}

export interface VoiceAttachment extends FileAttachment {
  durationSec: number;
}

export interface VideoThumb {
  uploadId: string;
  url: string;
  width: number;
  height: number;
}

export interface VideoAttachment extends FileAttachment {
  durationSec: number;
  width: number | null;
  height: number | null;
  thumb: VideoThumb | null;
}

export interface CardAttachment {
  userId: string;
  name: string;
  username: string;
  avatarColor: string;
}

/** The kind-specific members a message, a chat-record item and a favourite share. */
export interface MessageContent {
  type: MessageType;
  text: string;
  image?: ImageAttachment;
  file?: FileAttachment;
  voice?: VoiceAttachment;
  video?: VideoAttachment;
  card?: CardAttachment;
  record?: ChatRecord;
  call?: CallRecord;
}

export interface ChatRecordItem extends Omit<MessageContent, 'record' | 'call'> {
  senderName: string;
  createdAt: string;
}

export interface ChatRecord {
  title: string;
  preview: string[];
  items: ChatRecordItem[];
}

export interface CallRecord {
  kind: CallKind;
  status: 'completed' | 'missed' | 'declined' | 'canceled' | 'failed';
  durationSec: number;
}

export interface Reaction {
  emoji: string;
  /** In the order they reacted. */
  userIds: string[];
}

export interface StoredMessage extends MessageContent {
  id: string;
  seq: number;
  conversationId: string;
  senderId: string;
  /** The sender's own id of the message, for recognising a resent request. */
  clientId?: string;
  replyToId?: string;
  mentions?: string[];
  reactions: Reaction[];
  pinned: { by: string; at: string } | null;
  recalled: boolean;
  createdAt: string;
}

export interface StoredConversation {
  id: string;
  type: 'p2p' | 'group';
  name: string;
  /** In the order they joined. */
  memberIds: string[];
  createdAt: string;
  messages: StoredMessage[];
  nextSeq: number;
  /** Highest seq each member has read. */
  readSeq: Map<string, number>;
  pinnedBy: Set<string>;
  mutedBy: Set<string>;
  group?: GroupSettings;
}

export interface GroupSettings {
  ownerId: string;
  adminIds: Set<string>;
  avatarColor: string;
  avatarUrl: string | null;
  nameCustomized: boolean;
  announcement: string | null;
  joinCode: string;
  searchable: boolean;
  muteAll: boolean;
  /** Member id -> muted until this time. */
  muteUntil: Map<string, string>;
}

export interface StoredFriendRequest {
  id: string;
  fromId: string;
  toId: string;
  message?: string;
  createdAt: string;
}

export interface StoredJoinRequest {
  id: string;
  conversationId: string;
  userId: string;
  message?: string;
  createdAt: string;
}

/** A friend group or a conversation group: a named tag of one user. */
export interface StoredTag {
  id: string;
  name: string;
  /** Ids of the friends or conversations that carry the tag, in the order added. */
  memberIds: string[];
}

export interface StoredUpload {
  id: string;
  ownerId: string;
  name: string;
  mime: string;
  size: number;
  width: number | null;
  height: number | null;
  url: string;
  data: Buffer;
  createdAt: string;
}

export interface StoredFavorite extends MessageContent {
  id: string;
  seq: number;
  ownerId: string;
  sourceMessageId: string;
  sourceSenderId: string;
  createdAt: string;
}

export interface StoredSticker {
  id: string;
  ownerId: string;
  uploadId: string;
}

export interface StoredMomentComment {
  id: string;
  authorId: string;
  text: string;
  replyTo?: { authorId: string; authorName: string };
  createdAt: string;
}

export interface StoredMoment {
  id: string;
  seq: number;
  authorId: string;
  text: string;
  uploadIds: string[];
  likeIds: string[];
  comments: StoredMomentComment[];
  createdAt: string;
}

export interface StoredCall {
  id: string;
  conversationId: string;
  callerId: string;
  calleeId: string;
  kind: CallKind;
  state: 'ringing' | 'active' | 'ended';
  acceptedAt?: number;
  ringTimer?: NodeJS.Timeout;
}

export interface StoredDiscussionMessage {
  id: string;
  senderId: string;
  text: string;
  createdAt: string;
}

export interface StoredDiscussion {
  id: string;
  title: string;
  type: 'meeting' | 'game' | 'study' | 'chat' | 'other';
  visibility: 'public' | 'private';
  status: 'live' | 'ended';
  hostId: string;
  code: string;
  /** Inside now, in the order they came in. */
  participantIds: string[];
  /** Everyone who was ever inside, for the history. */
  everInsideIds: Set<string>;
  /** Who may enter a private room besides the host: the invited and those with the code. */
  admittedIds: Set<string>;
  messages: StoredDiscussionMessage[];
  createdAt: string;
  endedAt: string | null;
}
