// The seven ways of sending a message. Each adds a pending copy at once and never fails to its
// caller: a failure marks the copy failed and goes to the send-error listeners.

import type { Sticker, TextMessageBody } from '../../api';
import type { MessageActions, VideoMeta } from '../actionTypes';
import { newClientId, pendingCopy, replyQuoteOf, wholeVoiceSeconds, type PendingBase } from './sendingCopies';
import { sendAndSettle, sendOnce, type SendContext } from './sendingContext';
import { probeImageSize } from './sendingImageSize';
import { thumbKey } from './sendingKeptFiles';
import { uploadAndSend, uploadAndSendVideo } from './sendingUploads';

export type SenderActions = Pick<
  MessageActions,
  | 'sendMessage'
  | 'sendImageMessage'
  | 'sendFileMessage'
  | 'sendVoiceMessage'
  | 'sendVideoMessage'
  | 'sendCardMessage'
  | 'sendStickerMessage'
>;

/** The text body, members in wire order; `mentions` only when there are some. */
export function textBody(text: string, clientId: string, mentions: readonly string[]) {
  return (replyToId?: string): TextMessageBody => ({
    text,
    clientId,
    ...(replyToId !== undefined ? { replyToId } : {}),
    ...(mentions.length > 0 ? { mentions: [...mentions] } : {}),
  });
}

function attachmentOf(file: File, previewUrl: string) {
  return { uploadId: '', url: previewUrl, name: file.name, size: file.size, mime: file.type };
}

export function createSenders(ctx: SendContext): SenderActions {
  const { runtime } = ctx;
  const { store } = runtime;

  interface Start {
    base: PendingBase;
    isCurrent: () => boolean;
  }

  /** A new client id and the copy's common members; null while I am unknown or after the store stopped. */
  function begin(convId: string, replyToId?: string): Start | null {
    const state = store.getState();
    const isCurrent = runtime.guard();
    if (state.meId === null || !isCurrent()) return null;
    const replyTo = replyToId !== undefined ? replyQuoteOf(state, convId, replyToId) : undefined;
    return {
      base: { clientId: newClientId(), convId, meId: state.meId, now: runtime.deps.now(), replyTo },
      isCurrent,
    };
  }

  /** The picked file's preview address, made when the file was kept. */
  function previewOf(clientId: string): string {
    return ctx.kept.previewUrls.get(clientId) ?? '';
  }

  function add(base: PendingBase, kind: Parameters<typeof pendingCopy>[1]): void {
    store.dispatch({ type: 'OPTIMISTIC_ADD', convId: base.convId, message: pendingCopy(base, kind) });
  }

  function sendFileOrVoice(
    convId: string,
    file: File,
    replyToId: string | undefined,
    kind: 'file' | 'voice',
    durationSec?: number,
  ): void {
    const start = begin(convId, replyToId);
    if (!start) return;
    const { base, isCurrent } = start;
    ctx.kept.keep(base.clientId, convId, file).shown = true;
    const attachment = attachmentOf(file, previewOf(base.clientId));
    if (kind === 'file') add(base, { type: 'file', text: `[文件] ${file.name}`, file: attachment });
    else add(base, { type: 'voice', text: '[语音]', voice: { ...attachment, durationSec: durationSec ?? 1 } });
    void uploadAndSend(
      ctx,
      { convId, clientId: base.clientId, kind, file, size: null, replyToId, durationSec },
      isCurrent,
    );
  }

  return {
    sendMessage(convId, text, options = {}) {
      const trimmed = text.trim();
      if (trimmed === '') return;
      const start = begin(convId, options.replyToId);
      if (!start) return;
      const { base, isCurrent } = start;
      const mentions = options.mentions ?? [];
      add(base, { type: 'text', text: trimmed, ...(mentions.length > 0 ? { mentions: [...mentions] } : {}) });
      const body = textBody(trimmed, base.clientId, mentions)(options.replyToId);
      void sendAndSettle(ctx, convId, base.clientId, sendOnce(ctx, convId, body, isCurrent), isCurrent);
    },

    sendImageMessage(convId, file, options = {}) {
      const start = begin(convId, options.replyToId);
      if (!start) return;
      const { base, isCurrent } = start;
      const entry = ctx.kept.keep(base.clientId, convId, file);
      const previewUrl = previewOf(base.clientId);
      // The copy shows once its preview has loaded, so an image never appears blank.
      void probeImageSize(previewUrl).then((size) => {
        if (!isCurrent()) {
          ctx.kept.release(base.clientId);
          return;
        }
        entry.shown = true;
        const image = { ...attachmentOf(file, previewUrl), width: size?.width ?? null, height: size?.height ?? null };
        add({ ...base, now: runtime.deps.now() }, { type: 'image', text: '[图片]', image });
        const { clientId } = base;
        const send = { convId, clientId, kind: 'image', file, size, replyToId: options.replyToId, durationSec: undefined } as const;
        return uploadAndSend(ctx, send, isCurrent);
      });
    },

    sendFileMessage(convId, file, options = {}) {
      sendFileOrVoice(convId, file, options.replyToId, 'file');
    },

    sendVoiceMessage(convId, file, durationSec, options = {}) {
      sendFileOrVoice(convId, file, options.replyToId, 'voice', wholeVoiceSeconds(durationSec));
    },

    sendVideoMessage(convId, file, meta: VideoMeta, options = {}) {
      const start = begin(convId, options.replyToId);
      if (!start) return;
      const { base, isCurrent } = start;
      ctx.kept.keep(base.clientId, convId, file, meta).shown = true;
      const thumbUrl = ctx.kept.previewUrls.get(thumbKey(base.clientId));
      const thumb =
        meta.thumb && thumbUrl !== undefined
          ? { uploadId: '', url: thumbUrl, width: meta.thumb.width, height: meta.thumb.height }
          : null;
      const video = {
        ...attachmentOf(file, previewOf(base.clientId)),
        durationSec: meta.durationSec,
        width: meta.width > 0 ? meta.width : null,
        height: meta.height > 0 ? meta.height : null,
        thumb,
      };
      add(base, { type: 'video', text: '[视频]', video });
      void uploadAndSendVideo(ctx, convId, base.clientId, options.replyToId, isCurrent);
    },

    sendCardMessage(convId, userId) {
      const user = store.getState().users[userId];
      if (!user) return;
      const start = begin(convId);
      if (!start) return;
      const { base, isCurrent } = start;
      const card = {
        userId,
        name: user.name,
        username: user.displayUsername || user.username || '',
        avatarColor: user.avatarColor,
      };
      add(base, { type: 'card', text: `[名片] ${user.name}`, card });
      const body = { type: 'card' as const, cardUserId: userId, clientId: base.clientId };
      void sendAndSettle(ctx, convId, base.clientId, sendOnce(ctx, convId, body, isCurrent), isCurrent);
    },

    sendStickerMessage(convId, sticker: Sticker) {
      const start = begin(convId);
      if (!start) return;
      const { base, isCurrent } = start;
      const image = {
        uploadId: sticker.uploadId,
        url: sticker.url,
        name: '自定义表情',
        size: 0,
        mime: 'image/*',
        width: sticker.width,
        height: sticker.height,
      };
      add(base, { type: 'image', text: '[图片]', image });
      const body = { type: 'image' as const, uploadId: sticker.uploadId, clientId: base.clientId };
      void sendAndSettle(ctx, convId, base.clientId, sendOnce(ctx, convId, body, isCurrent), isCurrent);
    },
  };
}
