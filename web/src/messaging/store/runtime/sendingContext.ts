// What every send shares: the confirm and failure steps, the send-error listeners and the
// fallback that drops a quote the server refuses.

import { ApiError, apiSendMessage, type Message, type SendMessageBody } from '../../api';
import type { SendErrorListener } from '../actionTypes';
import type { KeptFiles } from './sendingKeptFiles';
import type { StoreRuntime } from './runtime';

export interface SendContext {
  readonly runtime: StoreRuntime;
  readonly kept: KeptFiles;
  emitSendError(convId: string, error: ApiError | Error): void;
}

export function createSendContext(
  runtime: StoreRuntime,
  kept: KeptFiles,
  listeners: ReadonlySet<SendErrorListener>,
): SendContext {
  return {
    runtime,
    kept,
    emitSendError(convId, error) {
      for (const listener of [...listeners]) {
        // A failing listener costs neither the others their call nor the send its next step.
        try {
          listener(convId, error);
        } catch (thrown) {
          console.error('[chat-store] send-error listener failed', thrown);
        }
      }
    },
  };
}

export function asError(error: unknown): ApiError | Error {
  return error instanceof Error ? error : new Error(String(error));
}

export function confirmSend(ctx: SendContext, convId: string, clientId: string, message: Message): void {
  ctx.runtime.store.dispatch({ type: 'OPTIMISTIC_CONFIRM', convId, clientId, message });
}

/** The message is marked failed; an auth failure signs out, anything else goes to the listeners. */
export function failSend(ctx: SendContext, convId: string, clientId: string, error: unknown): void {
  ctx.runtime.store.dispatch({ type: 'OPTIMISTIC_FAILED', convId, clientId });
  if (!ctx.runtime.isAuthFailure(error)) ctx.emitSendError(convId, asError(error));
}

function isInvalidReply(error: unknown): error is ApiError {
  return error instanceof ApiError && error.code === 'INVALID_REPLY';
}

/**
 * Sends the body built with the quote; when the server refuses the quote (its message was
 * recalled or deleted meanwhile) the copy loses it, the listeners learn why, and the body goes
 * again without it. Null when the run ended while waiting.
 */
export async function sendDroppingRefusedQuote(
  ctx: SendContext,
  convId: string,
  clientId: string,
  build: (replyToId?: string) => SendMessageBody,
  replyToId: string | undefined,
  isCurrent: () => boolean,
): Promise<Message | null> {
  const { runtime } = ctx;
  try {
    const reply = await apiSendMessage(convId, build(replyToId), runtime.requestOptions);
    return isCurrent() ? reply.message : null;
  } catch (error) {
    if (replyToId === undefined || !isInvalidReply(error) || !isCurrent()) throw error;
    runtime.store.dispatch({ type: 'OPTIMISTIC_STRIP_REPLY', convId, clientId });
    ctx.emitSendError(convId, error);
    const reply = await apiSendMessage(convId, build(), runtime.requestOptions);
    return isCurrent() ? reply.message : null;
  }
}

/** The request, then confirm or fail; nothing after the run ended. Never rejects; true when confirmed. */
export async function sendAndSettle(
  ctx: SendContext,
  convId: string,
  clientId: string,
  request: () => Promise<Message | null>,
  isCurrent: () => boolean,
): Promise<boolean> {
  try {
    const message = await request();
    if (!message || !isCurrent()) return false;
    confirmSend(ctx, convId, clientId, message);
    return true;
  } catch (error) {
    if (isCurrent()) failSend(ctx, convId, clientId, error);
    return false;
  }
}

/** A body sent once, with no quote to drop. */
export function sendOnce(ctx: SendContext, convId: string, body: SendMessageBody, isCurrent: () => boolean) {
  return async (): Promise<Message | null> => {
    const reply = await apiSendMessage(convId, body, ctx.runtime.requestOptions);
    return isCurrent() ? reply.message : null;
  };
}
