import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Message } from '../../messaging';
import { createMessageSearch, type MessageSearchState } from './messageSearch';

const hit = (id: string) => ({ id }) as Message;

interface Pending {
  query: string;
  resolve(messages: Message[]): void;
  reject(error: Error): void;
}

function setup() {
  const requests: Pending[] = [];
  const states: MessageSearchState[] = [];
  const search = createMessageSearch({
    search: (query) =>
      new Promise<Message[]>((resolve, reject) => {
        requests.push({ query, resolve, reject });
      }),
    onChange: (state) => states.push(state),
    setTimer: (run, ms) => setTimeout(run, ms),
    clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
  });
  const last = () => states.at(-1);
  return { search, requests, states, last };
}

describe('the server message search', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('sends one request, for the whole text, after a 300 ms pause', async () => {
    const { search, requests, last } = setup();
    search.update('h');
    await vi.advanceTimersByTimeAsync(150);
    search.update('he');
    await vi.advanceTimersByTimeAsync(299);
    search.update('hel');
    expect(last()).toEqual({ messages: [], searching: true });
    await vi.advanceTimersByTimeAsync(299);
    expect(requests).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(requests.map((request) => request.query)).toEqual(['hel']);
    requests[0]!.resolve([hit('m1')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(last()).toEqual({ messages: [hit('m1')], searching: false });
  });

  it('sends the query trimmed with its case kept', async () => {
    const { search, requests } = setup();
    search.update('  Hello World ');
    await vi.advanceTimersByTimeAsync(300);
    expect(requests[0]!.query).toBe('Hello World');
  });

  it('drops a slow answer that a newer query has overtaken', async () => {
    const { search, requests, last } = setup();
    search.update('old');
    await vi.advanceTimersByTimeAsync(300);
    search.update('new');
    await vi.advanceTimersByTimeAsync(300);
    requests[1]!.resolve([hit('new')]);
    await vi.advanceTimersByTimeAsync(0);
    requests[0]!.resolve([hit('old')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(last()).toEqual({ messages: [hit('new')], searching: false });
  });

  it('keeps searching while the newest request runs, whatever older ones answer', async () => {
    const { search, requests, last } = setup();
    search.update('a');
    await vi.advanceTimersByTimeAsync(300);
    search.update('ab');
    requests[0]!.reject(new Error('late'));
    await vi.advanceTimersByTimeAsync(0);
    expect(last()?.searching).toBe(true);
  });

  it('clears at once on an empty query and cancels the pending timer', async () => {
    const { search, requests, last } = setup();
    search.update('abc');
    search.update('   ');
    expect(last()).toEqual({ messages: [], searching: false });
    await vi.advanceTimersByTimeAsync(1000);
    expect(requests).toHaveLength(0);
  });

  it('turns a failed request into no message rows', async () => {
    const { search, requests, last } = setup();
    search.update('x');
    await vi.advanceTimersByTimeAsync(300);
    requests[0]!.reject(new Error('offline'));
    await vi.advanceTimersByTimeAsync(0);
    expect(last()).toEqual({ messages: [], searching: false });
  });

  it('after dispose neither asks nor reports', async () => {
    const { search, requests, states } = setup();
    search.update('x');
    await vi.advanceTimersByTimeAsync(300);
    search.update('xy');
    search.dispose();
    const reported = states.length;
    requests[0]!.resolve([hit('m')]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(requests).toHaveLength(1);
    expect(states).toHaveLength(reported);
  });
});
