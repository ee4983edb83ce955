// The one way every REST request and upload reaches the messaging server: bearer token,
// JSON bodies and the mapping of every failure to an ApiError. No retries and no time limit.
// Every reply's Date header teaches the server's clock; every request is tracked, so a path
// found dead can take the requests still waiting on it (connections.ts).

import { z } from 'zod';
import { readToken } from '../../account/token';
import { MESSAGING_BASE_URL } from './baseUrl';
import { trackRequest, type TrackedRequest } from './connections';
import { networkError, readApiError, unknownError } from './error';
import { readReplyValue, reply, type ReplyReader } from './read/reply';
import type { Upload } from './records';
import { uploadSchema } from './records/saved';
import { learnServerTime } from './serverClock';

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';

export interface RequestOptions {
  /**
   * The token to send instead of the one stored now (null: none). A chain of requests
   * started by one session passes that session's token so it never continues with another's.
   */
  token?: string | null;
  /** Aborting fails the request like a lost connection. */
  signal?: AbortSignal;
}

function authorization(options: RequestOptions | undefined): Record<string, string> {
  const token = options?.token !== undefined ? options.token : readToken();
  return token ? { Authorization: `Bearer ${token}` } : {};
}

/** The request and its reply read to the end: the parsed JSON (null for a 2xx without a body) and the status. */
async function exchange(path: string, init: RequestInit, options: RequestOptions | undefined): Promise<{ value: unknown; status: number }> {
  const request = trackRequest(options?.signal);
  try {
    let sent: Response;
    try {
      sent = await fetch(MESSAGING_BASE_URL + path, { ...init, signal: request.signal });
    } catch {
      request.failed();
      throw networkError();
    }
    learnServerTime(sent.headers.get('Date'), request.startedAt, Date.now());
    return await readReply(sent, request);
  } finally {
    request.done();
  }
}

async function readReply(reply: Response, request: TrackedRequest): Promise<{ value: unknown; status: number }> {
  if (!reply.ok) throw await readApiError(reply);
  let text: string;
  try {
    text = await reply.text();
  } catch {
    request.failed();
    throw networkError();
  }
  // A 2xx without a body (204, or an empty 200) is a success all the same.
  if (text.trim() === '') return { value: null, status: reply.status };
  try {
    return { value: JSON.parse(text) as unknown, status: reply.status };
  } catch {
    throw unknownError(reply.status);
  }
}

/**
 * Sends one request; `path` begins with "/api/" and already holds its query. Resolves with the
 * reply's parsed JSON (null for a 2xx without a body) as `reader` reads it, or rejects with an
 * ApiError, also when the reply cannot be read.
 */
export async function apiRequest<T>(
  method: HttpMethod,
  path: string,
  reader: ReplyReader<T>,
  body?: unknown,
  options?: RequestOptions,
): Promise<T> {
  const headers: Record<string, string> = authorization(options);
  const init: RequestInit = { method, headers };
  if (body !== undefined) {
    headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const { value, status } = await exchange(path, init, options);
  return readReplyValue(reader, value, status);
}

export interface UploadSize {
  width: number;
  height: number;
}

// Without the stored file's id nothing can refer to it, so a reply without one is no success.
const uploadReply = reply('upload reply', z.object({ upload: uploadSchema }));

/** Uploads one file as multipart parts "file" and, when the size is known, "width" and "height". */
export async function apiUpload(file: File, size?: UploadSize | null, options?: RequestOptions): Promise<Upload> {
  const form = new FormData();
  form.append('file', file, file.name);
  if (size) {
    form.append('width', String(size.width));
    form.append('height', String(size.height));
  }
  // No Content-Type: the multipart encoder sets its own, with the boundary.
  const { value, status } = await exchange('/api/uploads', { method: 'POST', headers: authorization(options), body: form }, options);
  return readReplyValue(uploadReply, value, status).upload;
}
