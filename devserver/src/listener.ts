// One HTTP listener: CORS, body reading, and in test mode the request log, the controls
// and the faults, in front of the server's own routes.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { Duplex } from 'node:stream';
import { corsHeaders, isPreflight, preflightHeaders } from './cors.js';
import {
  DEFAULT_BODY_LIMIT_BYTES,
  HttpError,
  errorReply,
  parseJsonBody,
  readBody,
  writeReply,
  type Reply,
  type RequestContext,
  type ServerName,
} from './http.js';
import type { Router } from './router.js';
import type { TestControls } from './test-controls.js';
import type { WsHub } from './ws-hub.js';

export interface ListenerParts {
  name: ServerName;
  router: Router;
  controls?: TestControls;
  /** The live-event socket, on the messaging server only. */
  hub?: WsHub;
  /** Paths whose bodies may be larger than the default limit (file uploads), with their limit. */
  largeBodies?: Record<string, number>;
}

export function createListener(parts: ListenerParts): Server {
  const server = createServer((req, res) => {
    handleRequest(parts, req, res).catch((error: unknown) => {
      console.error(`${parts.name} server: ${(error as Error).stack ?? String(error)}`);
      if (!res.headersSent && !res.destroyed) writeReply(res, errorReply(500, 'INTERNAL_ERROR', '服务器内部错误'));
      else res.destroy();
    });
  });
  server.on('upgrade', (req: IncomingMessage, socket: Duplex, head: Buffer) => handleUpgrade(parts, req, socket, head));
  // Keep idle connections well beyond a client's own idle timeout, so a client never reuses a
  // connection that the server is closing at that very moment (seen as "other side closed").
  server.keepAliveTimeout = 65_000;
  return server;
}

function requestUrl(req: IncomingMessage): URL {
  return new URL(req.url ?? '/', 'http://127.0.0.1');
}

async function handleRequest(parts: ListenerParts, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const url = requestUrl(req);
  const method = req.method ?? 'GET';
  for (const [name, value] of Object.entries(corsHeaders(req.headers))) res.setHeader(name, value);

  const raw = await readBody(req, parts.largeBodies?.[url.pathname] ?? DEFAULT_BODY_LIMIT_BYTES);
  const isControl = parts.controls?.owns(url.pathname) ?? false;
  if (!isControl) parts.controls?.log.record(parts.name, method, url, req.headers, raw);

  if (isPreflight(method, req.headers)) {
    const headers = preflightHeaders(req.headers);
    writeReply(res, headers ? { status: 204, headers, body: { kind: 'empty' } } : errorReply(403, 'FORBIDDEN_ORIGIN', '不允许的来源'));
    return;
  }

  const reply = await answer(parts, req, res, url, method, raw);
  if (reply !== undefined && !res.destroyed) writeReply(res, reply);
}

/** The reply to send, or undefined when a released fault has already dropped the connection. */
async function answer(
  parts: ListenerParts,
  req: IncomingMessage,
  res: ServerResponse,
  url: URL,
  method: string,
  raw: Buffer | null,
): Promise<Reply | undefined> {
  try {
    if (raw === null) throw new HttpError(413, 'PAYLOAD_TOO_LARGE', '请求体过大');
    const ctx = {
      server: parts.name,
      method,
      path: url.pathname,
      query: url.searchParams,
      headers: req.headers,
      body: parseJsonBody(req.headers, raw),
      rawBody: raw,
    };
    const { controls } = parts;
    if (controls?.owns(url.pathname)) return await controls.dispatch(ctx);
    if (controls === undefined) return await parts.router.dispatch(ctx);
    const fault = await controls.applyFault(parts.name, method, url.pathname, res);
    if (fault === 'dropped') return undefined;
    if (fault !== 'continue') return fault;
    // The operation has happened; only what the client reads of it is corrupted.
    return controls.corruptions.corruptReply(parts.name, method, url.pathname, await routeReply(parts.router, ctx));
  } catch (error) {
    if (error instanceof HttpError) return error.toReply();
    throw error;
  }
}

async function routeReply(router: Router, ctx: Omit<RequestContext, 'params'>): Promise<Reply> {
  try {
    return await router.dispatch(ctx);
  } catch (error) {
    if (error instanceof HttpError) return error.toReply();
    throw error;
  }
}

function handleUpgrade(parts: ListenerParts, req: IncomingMessage, socket: Duplex, head: Buffer): void {
  const url = requestUrl(req);
  parts.controls?.log.record(parts.name, req.method ?? 'GET', url, req.headers, null);
  if (parts.hub === undefined || url.pathname !== '/ws') {
    socket.end('HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    return;
  }
  parts.hub.handleUpgrade(req, socket, head, url.searchParams.get('token'));
}
