// Uploading a picked file and sending the message that refers to it. A failed upload and a
// failed send look the same to the user: the message is marked failed and keeps its file, so a
// retry uploads it again.

import { apiUpload, type UploadSize } from '../../api';
import { sendAndSettle, sendDroppingRefusedQuote, type SendContext } from './sendingContext';

export type UploadKind = 'image' | 'file' | 'voice';

export interface UploadSend {
  convId: string;
  clientId: string;
  kind: UploadKind;
  file: File;
  /** Image only, when both sides are known. */
  size: UploadSize | null;
  replyToId: string | undefined;
  /** Voice only. */
  durationSec: number | undefined;
}

export async function uploadAndSend(ctx: SendContext, send: UploadSend, isCurrent: () => boolean): Promise<void> {
  const { convId, clientId, kind, durationSec } = send;
  const confirmed = await sendAndSettle(
    ctx,
    convId,
    clientId,
    async () => {
      const upload = await apiUpload(send.file, send.size, ctx.runtime.requestOptions);
      if (!isCurrent()) return null;
      return sendDroppingRefusedQuote(
        ctx,
        convId,
        clientId,
        (replyToId) => ({
          type: kind,
          uploadId: upload.id,
          clientId,
          ...(durationSec !== undefined ? { durationSec } : {}),
          ...(replyToId !== undefined ? { replyToId } : {}),
        }),
        send.replyToId,
        isCurrent,
      );
    },
    isCurrent,
    send.file.size,
  );
  if (confirmed) ctx.kept.release(clientId);
}

/** The video kept for the client id, its thumbnail first (once); without kept facts nothing is sent. */
export async function uploadAndSendVideo(
  ctx: SendContext,
  convId: string,
  clientId: string,
  replyToId: string | undefined,
  isCurrent: () => boolean,
): Promise<void> {
  const entry = ctx.kept.pendingFiles.get(clientId);
  const meta = ctx.kept.pendingVideoMeta.get(clientId);
  if (!entry || !meta) return;
  const options = ctx.runtime.requestOptions;
  const thumbToUpload = meta.thumb && meta.thumbUploadId === undefined ? meta.thumb.file.size : 0;
  const confirmed = await sendAndSettle(
    ctx,
    convId,
    clientId,
    async () => {
      if (meta.thumb && meta.thumbUploadId === undefined) {
        try {
          const thumb = await apiUpload(meta.thumb.file, { width: meta.thumb.width, height: meta.thumb.height }, options);
          meta.thumbUploadId = thumb.id;
        } catch {
          // The video goes without a thumbnail; a retry tries it again.
        }
        if (!isCurrent()) return null;
      }
      const size = meta.width > 0 && meta.height > 0 ? { width: meta.width, height: meta.height } : null;
      const upload = await apiUpload(entry.file, size, options);
      if (!isCurrent()) return null;
      const thumbUploadId = meta.thumbUploadId;
      return sendDroppingRefusedQuote(
        ctx,
        convId,
        clientId,
        (reply) => ({
          type: 'video',
          uploadId: upload.id,
          durationSec: meta.durationSec,
          clientId,
          ...(thumbUploadId !== undefined ? { thumbUploadId } : {}),
          ...(reply !== undefined ? { replyToId: reply } : {}),
        }),
        replyToId,
        isCurrent,
      );
    },
    isCurrent,
    entry.file.size + thumbToUpload,
  );
  if (confirmed) ctx.kept.release(clientId);
}
