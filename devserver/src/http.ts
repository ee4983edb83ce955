// The request and reply shapes every handler of both servers works with, and the
// messaging server's error body {error: {code, message}}.
import type { IncomingHttpHeaders, IncomingMessage, ServerResponse } from 'node:http';

export type ServerName = 'account' | 'messaging';

export interface RequestContext {
  server: ServerName;
  method: string;
  path: string;
  query: URLSearchParams;
  headers: IncomingHttpHeaders;
  params: Record<string, string>;
  /** Parsed JSON when the request declared a JSON body, else undefined. */
  body: unknown;
  rawBody: Buffer;
}

export type ReplyBody =
  | { kind: 'json'; value: unknown }
  | { kind: 'text'; text: string; contentType: string }
  | { kind: 'bytes'; bytes: Buffer; contentType: string }
  | { kind: 'empty' };

export interface Reply {
  status: number;
  /** A list sends the header once per value (Set-Cookie). */
  headers?: Record<string, string | string[]>;
  body: ReplyBody;
}

export type Handler = (ctx: RequestContext) => Reply | Promise<Reply>;

export function jsonReply(status: number, value: unknown): Reply {
  return { status, body: { kind: 'json', value } };
}

export function textReply(status: number, text: string, contentType = 'text/plain; charset=utf-8'): Reply {
  return { status, body: { kind: 'text', text, contentType } };
}

export function errorReply(status: number, code: string, message: string): Reply {
  return jsonReply(status, { error: { code, message } });
}

/** Thrown by handlers and the body reader; turned into an error reply by the listener. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(message);
    this.name = 'HttpError';
  }

  toReply(): Reply {
    return errorReply(this.status, this.code, this.message);
  }
}

export function writeReply(res: ServerResponse, reply: Reply): void {
  for (const [name, value] of Object.entries(reply.headers ?? {})) res.setHeader(name, value);
  const { body } = reply;
  if (body.kind === 'empty') {
    res.writeHead(reply.status).end();
    return;
  }
  if (body.kind === 'bytes') {
    res.writeHead(reply.status, { 'Content-Type': body.contentType, 'Content-Length': body.bytes.length });
    res.end(body.bytes);
    return;
  }
  const [text, contentType] =
    body.kind === 'json' ? [JSON.stringify(body.value) ?? 'null', 'application/json; charset=utf-8'] : [body.text, body.contentType];
  res.writeHead(reply.status, { 'Content-Type': contentType, 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

export const DEFAULT_BODY_LIMIT_BYTES = 1024 * 1024;

/**
 * Reads the whole body; null when it is larger than the limit. Past the limit the rest is
 * drained unread, so the client still gets the 413 reply instead of a reset connection.
 */
export function readBody(req: IncomingMessage, limitBytes: number): Promise<Buffer | null> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    let tooLarge = false;
    req.on('data', (chunk: Buffer) => {
      size += chunk.length;
      if (size > limitBytes) tooLarge = true;
      if (!tooLarge) chunks.push(chunk);
    });
    req.on('end', () => {
      resolve(tooLarge ? null : Buffer.concat(chunks));
    });
    req.on('error', reject);
  });
}

export function isJsonContentType(headers: IncomingHttpHeaders): boolean {
  const type = headers['content-type'];
  return typeof type === 'string' && /^application\/json\s*(;|$)/i.test(type.trim());
}

/** JSON of a body that declared itself JSON; an empty body is no body. */
export function parseJsonBody(headers: IncomingHttpHeaders, raw: Buffer): unknown {
  if (!isJsonContentType(headers) || raw.length === 0) return undefined;
  try {
    return JSON.parse(raw.toString('utf8')) as unknown;
  } catch {
    throw new HttpError(400, 'INVALID_JSON', '请求体不是有效的 JSON');
  }
}
