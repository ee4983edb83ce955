// Errors of the sign-on protocol. Its clients read `code` and `message` at the top of the body,
// unlike the {error: {code, message}} of the generic replies.
import { HttpError, jsonReply, type Reply } from '../http.js';
import type { ForcedError } from './account-state.js';

export function accountError(status: number, code: string, message: string): Reply {
  return jsonReply(status, { code, message });
}

/** Thrown where a handler cannot return: answered in the protocol's body form. */
export class AccountError extends HttpError {
  override toReply(): Reply {
    return accountError(this.status, this.code, this.message);
  }
}

export function forcedErrorReply(error: ForcedError): Reply {
  const body: Record<string, string> = {};
  if (error.code !== undefined) body.code = error.code;
  if (error.message !== undefined) body.message = error.message;
  return Object.keys(body).length === 0 ? { status: error.status, body: { kind: 'empty' } } : jsonReply(error.status, body);
}

export function invalidRequest(message = '请求参数无效'): Reply {
  return accountError(400, 'VALIDATION_ERROR', message);
}

/** The body as an object of fields, or undefined when it is not a JSON object. */
export function bodyFields(body: unknown): Record<string, unknown> | undefined {
  return typeof body === 'object' && body !== null && !Array.isArray(body) ? (body as Record<string, unknown>) : undefined;
}
