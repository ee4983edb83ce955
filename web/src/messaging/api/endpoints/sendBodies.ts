// What apiSendMessage posts, by kind; members in wire order. The `clientId` is the sender's
// random UUID for the message, sent again unchanged on a retry. Optional members are left out
// when absent (`mentions` only when non-empty).

export interface TextMessageBody {
  text: string;
  clientId: string;
  replyToId?: string;
  mentions?: string[];
}

/** Also a sticker: type "image" with the sticker's upload id and no reply. */
export interface AttachmentMessageBody {
  type: 'image' | 'file' | 'voice';
  uploadId: string;
  clientId: string;
  /** Voice only. */
  durationSec?: number;
  replyToId?: string;
}

export interface VideoMessageBody {
  type: 'video';
  uploadId: string;
  durationSec: number;
  clientId: string;
  thumbUploadId?: string;
  replyToId?: string;
}

export interface CardMessageBody {
  type: 'card';
  cardUserId: string;
  clientId: string;
}

export type SendMessageBody = TextMessageBody | AttachmentMessageBody | VideoMessageBody | CardMessageBody;

export interface ForwardMessageBody {
  sourceConversationId: string;
  messageId: string;
  clientId: string;
}

export interface MergeForwardMessagesBody {
  sourceConversationId: string;
  messageIds: string[];
  clientId: string;
}
