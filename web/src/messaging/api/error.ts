// The error of every messaging-server request and how a failed reply is read into one.

export type ApiErrorCode = 'UNAUTHORIZED' | 'INVALID_REPLY' | 'NETWORK_ERROR' | 'UNKNOWN' | 'INVALID_REQUEST' | (string & {});

export const NETWORK_ERROR_MESSAGE = '无法连接消息服务，请检查网络';
export const INVALID_REQUEST_MESSAGE = '请求参数无效';

export class ApiError extends Error {
  override readonly name = 'ApiError';
  /** HTTP status of the reply; 0 when no reply was received. */
  readonly status: number;
  readonly code: ApiErrorCode;

  constructor(status: number, code: ApiErrorCode, message: string) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

export function networkError(): ApiError {
  return new ApiError(0, 'NETWORK_ERROR', NETWORK_ERROR_MESSAGE);
}

/** A request the client refuses to build (an id that would change the path, text that cannot be encoded). */
export function invalidRequest(): ApiError {
  return new ApiError(0, 'INVALID_REQUEST', INVALID_REQUEST_MESSAGE);
}

export function unknownError(status: number): ApiError {
  return new ApiError(status, 'UNKNOWN', `请求失败（${status}）`);
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** Builds the error from a failed reply's text: the server's {error: {code, message}} where it gives them. */
export function apiErrorFromBody(status: number, body: string): ApiError {
  const fallback = unknownError(status);
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    return fallback;
  }
  const error = typeof parsed === 'object' && parsed !== null ? (parsed as { error?: unknown }).error : undefined;
  if (typeof error !== 'object' || error === null) return fallback;
  const { code, message } = error as { code?: unknown; message?: unknown };
  return new ApiError(status, nonEmptyText(code) ?? fallback.code, nonEmptyText(message) ?? fallback.message);
}

/**
 * The error of a non-2xx reply. A body that cannot be read leaves the status known (a 401 still
 * signs out), so it reads like a reply without a usable error body.
 */
export async function readApiError(reply: Response): Promise<ApiError> {
  let body: string;
  try {
    body = await reply.text();
  } catch {
    return unknownError(reply.status);
  }
  return apiErrorFromBody(reply.status, body);
}
