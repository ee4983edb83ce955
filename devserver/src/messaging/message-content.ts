// The content of a message as sent: one body per kind, checked and turned into what the
// server stores (attachments resolved from their uploads, preview texts filled in).
import type { Messaging } from './context.js';
import { badRequest, idList, isWholeNumber, optionalText } from './input.js';
import type { MessageContent, StoredConversation, StoredUpload } from './records.js';
import { previewText } from './preview-text.js';
import { displayHandle } from './views.js';

const MAX_TEXT_LENGTH = 5000;
const SENDABLE_TYPES = ['text', 'image', 'file', 'voice', 'video', 'card'] as const;

function uploadOf(messaging: Messaging, value: unknown, key: string): StoredUpload {
  const upload = typeof value === 'string' ? messaging.world.uploads.get(value) : undefined;
  if (upload === undefined) throw badRequest('INVALID_UPLOAD', `${key} 不是已上传的文件`);
  return upload;
}

function duration(value: unknown): number {
  if (!isWholeNumber(value)) throw badRequest('INVALID_REQUEST', 'durationSec 必须是非负整数秒数');
  return value;
}

const base = (upload: StoredUpload) => ({ uploadId: upload.id, url: upload.url, name: upload.name, size: upload.size });

export interface SentContent {
  content: MessageContent;
  mentions?: string[];
}

/** Reads the kind-specific part of a send body. */
export function readSentContent(messaging: Messaging, conversation: StoredConversation, senderId: string, body: Record<string, unknown>): SentContent {
  const type = body.type ?? 'text';
  if (!(SENDABLE_TYPES as readonly unknown[]).includes(type)) throw badRequest('INVALID_TYPE', '不支持的消息类型');
  switch (type as (typeof SENDABLE_TYPES)[number]) {
    case 'text': {
      const text = optionalText(body, 'text') ?? '';
      if (text.trim() === '') throw badRequest('EMPTY_MESSAGE', '不能发送空白消息');
      if ([...text].length > MAX_TEXT_LENGTH) throw badRequest('TEXT_TOO_LONG', `消息最多 ${MAX_TEXT_LENGTH} 个字`);
      const mentions =
        body.mentions === undefined || conversation.group === undefined
          ? undefined
          : idList(body.mentions, 'mentions').filter((id) => id !== senderId && conversation.memberIds.includes(id));
      return { content: { type: 'text', text }, mentions: mentions?.length ? mentions : undefined };
    }
    case 'image': {
      const upload = uploadOf(messaging, body.uploadId, 'uploadId');
      return { content: { type: 'image', text: previewText('image'), image: { ...base(upload), width: upload.width, height: upload.height } } };
    }
    case 'file': {
      const upload = uploadOf(messaging, body.uploadId, 'uploadId');
      return { content: { type: 'file', text: previewText('file', upload.name), file: base(upload) } };
    }
    case 'voice': {
      const upload = uploadOf(messaging, body.uploadId, 'uploadId');
      return { content: { type: 'voice', text: previewText('voice'), voice: { ...base(upload), durationSec: duration(body.durationSec) } } };
    }
    case 'video': {
      const upload = uploadOf(messaging, body.uploadId, 'uploadId');
      const thumbUpload = body.thumbUploadId === undefined || body.thumbUploadId === null ? undefined : uploadOf(messaging, body.thumbUploadId, 'thumbUploadId');
      const thumb = thumbUpload === undefined ? null : { uploadId: thumbUpload.id, url: thumbUpload.url, width: thumbUpload.width ?? 0, height: thumbUpload.height ?? 0 };
      return {
        content: {
          type: 'video',
          text: previewText('video'),
          video: { ...base(upload), durationSec: duration(body.durationSec), width: upload.width, height: upload.height, thumb },
        },
      };
    }
    case 'card': {
      const user = typeof body.cardUserId === 'string' ? messaging.world.user(body.cardUserId) : undefined;
      if (user === undefined) throw badRequest('INVALID_CARD', '名片上的用户不存在');
      return {
        content: {
          type: 'card',
          text: previewText('card', user.name),
          card: { userId: user.id, name: user.name, username: displayHandle(user), avatarColor: user.avatarColor },
        },
      };
    }
  }
}
