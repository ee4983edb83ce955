import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

// Small HTTP servers on 127.0.0.1 for the host's network checks: one that never answers, and
// one with bodies of every size and a record of the requests as they came over the wire.

export interface TestServer {
  url: string;
  stop(): Promise<void>;
}

async function listen(
  handle: (request: IncomingMessage, response: ServerResponse) => void,
  port: number,
): Promise<TestServer> {
  const server = createServer(handle);
  await new Promise<void>((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => done());
  });
  const address = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${address.port}`,
    stop: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}

/** Takes every request and never answers; `held` counts the requests waiting on it. */
export async function stalledServer(): Promise<TestServer & { held: () => number }> {
  let held = 0;
  const server = await listen(() => {
    held += 1;
  }, 0);
  return { ...server, held: () => held };
}

export interface SeenRequest {
  method: string;
  path: string;
  /** Header names and values in the order sent, names as written. */
  rawHeaders: string[];
}

/**
 * Bodies: `/gib` announces 1 GiB and sends it, `/endless` sends without end, `/bytes/N` sends
 * N bytes as an image; both long bodies go only as fast as the client reads. Every other path
 * answers 204 and is recorded in `seen`.
 */
export async function bodyServer(port = 0): Promise<TestServer & { seen: SeenRequest[] }> {
  const seen: SeenRequest[] = [];
  const server = await listen((request, response) => {
    const path = request.url ?? '/';
    const sized = /^\/bytes\/(\d+)$/.exec(path);
    if (path === '/gib') {
      response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': 1024 ** 3 });
      pump(response, 1024 ** 3);
    } else if (path === '/endless') {
      response.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      pump(response, Infinity);
    } else if (sized) {
      const body = Buffer.alloc(Number(sized[1]));
      for (let i = 0; i < body.length; i += 1) body[i] = i % 251;
      response.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': body.length });
      response.end(body);
    } else {
      seen.push({ method: request.method ?? '', path, rawHeaders: request.rawHeaders });
      request.resume();
      request.on('end', () => response.writeHead(204).end());
    }
  }, port);
  return { ...server, seen };
}

/** Writes `total` bytes in 64 KiB blocks, waiting whenever the client is behind. */
function pump(response: ServerResponse, total: number): void {
  const block = Buffer.alloc(64 * 1024, 0x61);
  let sent = 0;
  const write = () => {
    while (!response.destroyed && sent < total) {
      const part = total - sent < block.length ? block.subarray(0, total - sent) : block;
      sent += part.length;
      if (!response.write(part)) {
        response.once('drain', write);
        return;
      }
    }
    if (!response.destroyed) response.end();
  };
  write();
}
