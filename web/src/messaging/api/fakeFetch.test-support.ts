// A stand-in for the page's fetch that records what would go over the wire and answers from a
// queue (200 with the fallback body, {} unless given, once the queue is empty).

import { vi } from 'vitest';

export interface SentRequest {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: BodyInit | null | undefined;
  signal: AbortSignal | null | undefined;
}

export type Answer = Response | Error | (() => Response);

export function installFakeFetch(fallback: unknown = {}) {
  const sent: SentRequest[] = [];
  const answers: Answer[] = [];
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    sent.push({
      url: String(input),
      method: init.method ?? 'GET',
      headers: { ...(init.headers as Record<string, string> | undefined) },
      body: init.body,
      signal: init.signal,
    });
    if (init.signal?.aborted) throw new DOMException('aborted', 'AbortError');
    const answer = answers.shift() ?? json(fallback);
    if (answer instanceof Error) throw answer;
    return typeof answer === 'function' ? answer() : answer;
  });
  vi.stubGlobal('fetch', fetchMock);
  return {
    sent,
    fetchMock,
    answer(...next: Answer[]) {
      answers.push(...next);
    },
    last(): SentRequest {
      const request = sent.at(-1);
      if (!request) throw new Error('no request was sent');
      return request;
    },
  };
}

export function json(value: unknown, status = 200): Response {
  return new Response(JSON.stringify(value), { status, headers: { 'Content-Type': 'application/json' } });
}

export function text(body: string, status: number): Response {
  return new Response(body, { status });
}
