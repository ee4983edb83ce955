import { invoke } from './core';

// The HTTP plugin's fetch: a request made by the host on the page's behalf, within the
// plugin's address scope (the account server). It answers a standard Response, so callers
// read status, headers and body as they would from the page's own fetch.

interface PluginReply {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

/** Statuses whose responses carry no body. */
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

function abortError(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException('The operation was aborted.', 'AbortError');
}

function readReply(raw: unknown): PluginReply {
  if (typeof raw !== 'object' || raw === null) throw new Error('plugin:http|fetch_send answered without a reply');
  const reply = raw as Record<string, unknown>;
  if (typeof reply.status !== 'number' || typeof reply.rid !== 'number') {
    throw new Error('plugin:http|fetch_send answered without a status');
  }
  const headers = Array.isArray(reply.headers)
    ? reply.headers.filter(
        (pair): pair is [string, string] =>
          Array.isArray(pair) && typeof pair[0] === 'string' && typeof pair[1] === 'string',
      )
    : [];
  return {
    status: reply.status,
    statusText: typeof reply.statusText === 'string' ? reply.statusText : '',
    url: typeof reply.url === 'string' ? reply.url : '',
    headers,
    rid: reply.rid,
  };
}

/** The header pairs a Headers object accepts; a value it refuses is left out. */
function responseHeaders(pairs: [string, string][]): Headers {
  const headers = new Headers();
  for (const [name, value] of pairs) {
    try {
      headers.append(name, value);
    } catch {
      // not a header a page can hold
    }
  }
  return headers;
}

/** The body as the bridge hands it over: one Uint8Array. */
function bodyBytes(raw: unknown): Uint8Array<ArrayBuffer> {
  if (raw instanceof Uint8Array && raw.buffer instanceof ArrayBuffer) return raw as Uint8Array<ArrayBuffer>;
  return new Uint8Array(0);
}

/** Runs `step` unless the signal ends it first; an abort also cancels the host's request. */
function raceAbort<T>(step: Promise<T>, signal: AbortSignal | null, onAbort: () => void): Promise<T> {
  if (!signal) return step;
  return new Promise<T>((resolve, reject) => {
    const abort = () => {
      onAbort();
      reject(abortError(signal));
    };
    if (signal.aborted) return abort();
    signal.addEventListener('abort', abort, { once: true });
    step.then(resolve, reject).finally(() => signal.removeEventListener('abort', abort));
  });
}

/**
 * Like the page's fetch, over the host's HTTP plugin: method, headers and a body of text,
 * bytes, Blob, URLSearchParams or FormData (sent as multipart with its boundary). Rejects
 * when the host refuses the address or the request fails, and on abort.
 */
export async function fetch(input: string | URL | Request, init?: RequestInit): Promise<Response> {
  // The Request serialises the body and sets its content type (the multipart boundary too).
  const request = new Request(input, init);
  const signal = init?.signal ?? null;
  if (signal?.aborted) throw abortError(signal);
  const data = request.body === null ? null : Array.from(new Uint8Array(await request.arrayBuffer()));
  const rid = await invoke<number>('plugin:http|fetch', {
    clientConfig: { method: request.method, url: request.url, headers: [...request.headers], data },
  });
  const cancel = () => void invoke('plugin:http|fetch_cancel', { rid }).catch(() => undefined);
  const reply = readReply(await raceAbort(invoke('plugin:http|fetch_send', { rid }), signal, cancel));

  let body: Uint8Array<ArrayBuffer> | null = null;
  if (NULL_BODY_STATUSES.has(reply.status)) {
    await invoke('plugin:http|fetch_cancel_body', { rid: reply.rid }).catch(() => undefined);
  } else {
    const dropBody = () => void invoke('plugin:http|fetch_cancel_body', { rid: reply.rid }).catch(() => undefined);
    body = bodyBytes(await raceAbort(invoke('plugin:http|fetch_read_body', { rid: reply.rid }), signal, dropBody));
  }
  const response = new Response(body, {
    status: reply.status,
    statusText: reply.statusText,
    headers: responseHeaders(reply.headers),
  });
  Object.defineProperty(response, 'url', { value: reply.url });
  return response;
}
