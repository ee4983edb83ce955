// What the page hands the composer to show and to offer.

import type { Sticker } from '../../messaging';
import type { VideoMeta } from '../../messaging/store';
import type { MentionPick } from '../message/mentions';

/** The message being answered. */
export interface ReplyTarget {
  id: string;
  senderId: string;
  /** Display name of the sender. */
  senderName: string;
  text: string;
}

export interface MentionMember {
  id: string;
  name: string;
  /** The member's own name when `name` is a remark: the letter of the photo. */
  ownName?: string;
  avatarColor: string;
}

export interface MentionChoice {
  id: string;
  name: string;
}

export interface ComposerActions {
  onDraftChange: (text: string) => void;
  onSend: (text: string) => void;
  onSendImage: (file: File) => void;
  onSendFile: (file: File) => void;
  onSendVoice: (file: File, seconds: number) => void;
  onSendVideo: (file: File, meta: VideoMeta) => void;
  onSendSticker: (sticker: Sticker) => void;
  onReply: (messageId: string) => void;
  onCancelReply: () => void;
  onPickMention: (member: MentionPick) => void;
}

/** The open conversation's composer state; a new object only when its draft or reply target changes. */
export interface ChatWindowComposer {
  draft: string;
  replyTo: ReplyTarget | null;
  /** Stable for the page's life; `onReply` answers a message from its row's menu. */
  actions: ComposerActions;
}
