// What every send shares: the confirm and failure steps with their deadline, the send-error
// listeners and the fallback that drops a quote the server refuses.

import { ApiError, apiSendMessage, networkError, type Message, type SendMessageBody } from '../../api';
import type { SendErrorListener } from '../actionTypes';
import { messagesOf } from '../state';
import type { KeptFiles } from './sendingKeptFiles';
import { sendDeadlineMs, type StoreRuntime } from './runtime';

export interface SendContext {
  readonly runtime: StoreRuntime;
  readonly kept: KeptFiles;
  /** The newest attempt of each client id still running; only it may mark the message failed. */
  readonly newestAttempt: Map<string, object>;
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
    newestAttempt: new Map(),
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

function stillPending(ctx: SendContext, convId: string, clientId: string): boolean {
  return messagesOf(ctx.runtime.store.getState(), convId)
    .withClientId(clientId)
    .some((message) => message.pending === true);
}

/**
 * The request, then confirm or fail; nothing after the run ended. Never rejects; true when
 * confirmed. A request still unanswered at its deadline (`uploadBytes` lengthen it) marks the
 * message failed as a lost connection would, but goes on: the server knows the client id, so
 * a late reply confirms the message and a retry in between makes no second copy. A failure
 * counts only for the newest attempt of the client id while its copy is still pending.
 */
export async function sendAndSettle(
  ctx: SendContext,
  convId: string,
  clientId: string,
  request: () => Promise<Message | null>,
  isCurrent: () => boolean,
  uploadBytes = 0,
): Promise<boolean> {
  // A token of its own per attempt: identity tells the attempts of one client id apart.
  const attempt = {};
  ctx.newestAttempt.set(clientId, attempt);
  // Once this attempt has failed the copy, it is no longer pending: a second failure of the
  // same attempt (its deadline, then its reply) is not counted again.
  const fail = (error: unknown): void => {
    if (!isCurrent()) return;
    if (ctx.newestAttempt.get(clientId) !== attempt || !stillPending(ctx, convId, clientId)) {
      ctx.runtime.isAuthFailure(error);
      return;
    }
    failSend(ctx, convId, clientId, error);
  };
  const deadline = setTimeout(() => fail(networkError()), sendDeadlineMs(ctx.runtime.deps.sendDeadline, uploadBytes));
  try {
    const message = await request();
    if (!message || !isCurrent()) return false;
    confirmSend(ctx, convId, clientId, message);
    return true;
  } catch (error) {
    fail(error);
    return false;
  } finally {
    clearTimeout(deadline);
    if (ctx.newestAttempt.get(clientId) === attempt) ctx.newestAttempt.delete(clientId);
  }
}

/** A body sent once, with no quote to drop. */
export function sendOnce(ctx: SendContext, convId: string, body: SendMessageBody, isCurrent: () => boolean) {
  return async (): Promise<Message | null> => {
    const reply = await apiSendMessage(convId, body, ctx.runtime.requestOptions);
    return isCurrent() ? reply.message : null;
  };
}
