import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dropDeadConnections, ENGINE_CONNECTIONS_PER_SERVER, onNetworkFailure, PROBE_MS, PROBE_PATH, trackRequest } from './connections';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

/** A fetch whose requests wait until answered or aborted. */
function heldFetch() {
  const requests: { url: string; signal: AbortSignal; answer: () => void }[] = [];
  const fetchImpl = vi.fn(
    (url: RequestInfo | URL, init?: RequestInit) =>
      new Promise<Response>((resolve, reject) => {
        const signal = init!.signal!;
        signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        requests.push({ url: String(url), signal, answer: () => resolve(new Response('{}')) });
      }),
  );
  return { requests, fetchImpl: fetchImpl as unknown as typeof fetch };
}

describe('tracked requests', () => {
  it.each([
    ['that failed for want of a network', false, 1],
    ['that its caller aborted first', true, 0],
  ])('the network-failure listeners hear of a request %s: %i times', (_label, callerAborts, heard) => {
    const starts: number[] = [];
    const stop = onNetworkFailure((startedAt) => starts.push(startedAt));
    const caller = new AbortController();
    const request = trackRequest(caller.signal);
    if (callerAborts) caller.abort();
    expect(request.signal.aborted).toBe(callerAborts);
    request.failed();
    stop();
    expect(starts).toEqual(Array(heard).fill(request.startedAt));
  });

  it('a signal already aborted by its caller aborts the request at once', () => {
    const caller = new AbortController();
    caller.abort();
    expect(trackRequest(caller.signal).signal.aborted).toBe(true);
  });
});

describe('dropping dead connections', () => {
  it('cancels every request in flight, but not one that has ended, and nobody hears of it as a network failure', async () => {
    const starts: number[] = [];
    const stop = onNetworkFailure((startedAt) => starts.push(startedAt));
    const waiting = trackRequest();
    const ended = trackRequest();
    ended.done();
    const { fetchImpl, requests } = heldFetch();
    const dropped = dropDeadConnections('https://im.example', fetchImpl);
    expect(waiting.signal.aborted).toBe(true);
    expect(ended.signal.aborted).toBe(false);
    waiting.failed();
    for (const request of requests) request.answer();
    await dropped;
    stop();
    expect(starts).toEqual([]);
  });

  it('sends a probe for every connection the engine keeps, and cancels those unanswered after PROBE_MS', async () => {
    const { fetchImpl, requests } = heldFetch();
    let done = false;
    void dropDeadConnections('https://im.example', fetchImpl).then(() => (done = true));
    expect(requests.map((request) => request.url)).toEqual(Array(ENGINE_CONNECTIONS_PER_SERVER).fill(`https://im.example${PROBE_PATH}`));
    requests[0]!.answer();
    requests[1]!.answer();
    await vi.advanceTimersByTimeAsync(PROBE_MS - 1);
    expect(requests.map((request) => request.signal.aborted)).toEqual(Array(ENGINE_CONNECTIONS_PER_SERVER).fill(false));
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(requests.map((request) => request.signal.aborted)).toEqual([false, false, true, true, true, true]);
    expect(done).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });
});
