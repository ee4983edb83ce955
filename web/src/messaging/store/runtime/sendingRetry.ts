// Sending a failed message again, with the same client id. What can be sent again depends on
// its kind and on whether its picked file is still kept.

import type { Message, UploadSize } from '../../api';
import type { MessageActions } from '../actionTypes';
import { messagesOf } from '../state';
import { sendAndSettle, sendDroppingRefusedQuote, sendOnce, type SendContext } from './sendingContext';
import { textBody } from './sendingSenders';
import { uploadAndSend, uploadAndSendVideo, type UploadKind } from './sendingUploads';

export type RetryPlan =
  | { kind: 'none' }
  | { kind: 'sticker'; uploadId: string }
  | { kind: 'upload'; type: UploadKind; file: File; size: UploadSize | null; durationSec: number | undefined }
  | { kind: 'video' }
  | { kind: 'card'; userId: string }
  | { kind: 'text'; text: string; mentions: readonly string[] };

const NOTHING: RetryPlan = { kind: 'none' };

function heldImageSize(message: Message): UploadSize | null {
  const width = message.image?.width;
  const height = message.image?.height;
  return width != null && height != null ? { width, height } : null;
}

/** How a held message is sent again; nothing unless it is marked failed. */
export function retryPlanOf(message: Message, keptFile: File | undefined): RetryPlan {
  if (message.failed !== true) return NOTHING;
  switch (message.type) {
    case 'image':
    case 'file':
    case 'voice':
      if (keptFile) {
        return {
          kind: 'upload',
          type: message.type,
          file: keptFile,
          size: message.type === 'image' ? heldImageSize(message) : null,
          durationSec: message.type === 'voice' ? message.voice?.durationSec : undefined,
        };
      }
      // Without its file only a sticker, which refers to a stored upload, can go again.
      return message.type === 'image' && message.image?.uploadId ? { kind: 'sticker', uploadId: message.image.uploadId } : NOTHING;
    case 'video':
      return keptFile ? { kind: 'video' } : NOTHING;
    case 'card':
      return message.card ? { kind: 'card', userId: message.card.userId } : NOTHING;
    case 'text':
      return { kind: 'text', text: message.text, mentions: message.mentions ?? [] };
    default:
      return NOTHING;
  }
}

export function createRetry(ctx: SendContext): Pick<MessageActions, 'retryMessage'> {
  const { runtime } = ctx;
  const { store } = runtime;

  return {
    retryMessage(convId, messageId) {
      const state = store.getState();
      const message = messagesOf(state, convId).get(messageId);
      const isCurrent = runtime.guard();
      if (!message || state.meId === null || !isCurrent()) return;
      const clientId = message.clientId || message.id;
      const plan = retryPlanOf(message, ctx.kept.pendingFiles.get(clientId)?.file);
      if (plan.kind === 'none') return;
      const replyToId = message.replyTo?.id;
      store.dispatch({ type: 'OPTIMISTIC_RETRY', convId, clientId });
      const settle = (request: Parameters<typeof sendAndSettle>[3]) =>
        void sendAndSettle(ctx, convId, clientId, request, isCurrent);

      switch (plan.kind) {
        case 'sticker':
          settle(sendOnce(ctx, convId, { type: 'image', uploadId: plan.uploadId, clientId }, isCurrent));
          return;
        case 'card':
          settle(sendOnce(ctx, convId, { type: 'card', cardUserId: plan.userId, clientId }, isCurrent));
          return;
        case 'text': {
          const build = textBody(plan.text, clientId, plan.mentions);
          settle(() => sendDroppingRefusedQuote(ctx, convId, clientId, build, replyToId, isCurrent));
          return;
        }
        case 'upload':
          void uploadAndSend(
            ctx,
            { convId, clientId, kind: plan.type, file: plan.file, size: plan.size, replyToId, durationSec: plan.durationSec },
            isCurrent,
          );
          return;
        case 'video':
          void uploadAndSendVideo(ctx, convId, clientId, replyToId, isCurrent);
      }
    },
  };
}
