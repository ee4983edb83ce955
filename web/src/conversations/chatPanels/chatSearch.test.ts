import { describe, expect, it } from 'vitest';
import type { Message } from '../../messaging';
import { msg } from '../../messaging/store/fixtures.test-support';
import { CHAT_SEARCH_DEBOUNCE_MS, createChatSearch, type ChatSearchPage, type ChatSearchState } from './chatSearch';

interface Asked {
  convId: string;
  query: string;
  paging: { limit: number; before?: number };
  answer(page: ChatSearchPage): Promise<void>;
  fail(): Promise<void>;
}

// A search driven by hand: timers fire on `tick`, answers come when the test gives them.
function harness() {
  const asked: Asked[] = [];
  const states: ChatSearchState[] = [];
  let timers: Array<{ run: () => void; ms: number; cleared: boolean }> = [];
  const search = createChatSearch({
    search: (convId, query, paging) =>
      new Promise((resolve, reject) => {
        asked.push({
          convId,
          query,
          paging,
          answer: async (page) => {
            resolve(page);
            await Promise.resolve();
          },
          fail: async () => {
            reject(new Error('down'));
            await Promise.resolve();
          },
        });
      }),
    onChange: (state) => states.push(state),
    setTimer: (run, ms) => {
      const timer = { run, ms, cleared: false };
      timers.push(timer);
      return timer;
    },
    clearTimer: (timer) => {
      (timer as { cleared: boolean }).cleared = true;
    },
  });
  return {
    search,
    asked,
    last: () => states.at(-1)!,
    tick() {
      const due = timers.filter((timer) => !timer.cleared);
      timers = [];
      for (const timer of due) {
        expect(timer.ms).toBe(CHAT_SEARCH_DEBOUNCE_MS);
        timer.run();
      }
    },
  };
}

const page = (ids: number[], hasMore: boolean): ChatSearchPage => ({
  messages: ids.map((seq) => msg(`m${seq}`, seq)),
  hasMore,
});
const ids = (results: readonly Message[] | null) => results?.map((message) => message.id) ?? null;

describe('chat search', () => {
  it('sends one request after the typing pauses, with the trimmed query and a page of 20', async () => {
    const h = harness();
    h.search.update('c1', 'a');
    h.search.update('c1', 'ab');
    h.search.update('c1', 'abc');
    expect(h.last()).toEqual({ results: null, hasMore: false, searching: true, failed: false });
    h.tick();
    expect(h.asked.map((a) => [a.convId, a.query, a.paging])).toEqual([['c1', 'abc', { limit: 20 }]]);
    await h.asked[0]!.answer(page([9, 7], true));
    expect(h.last()).toEqual({ results: [msg('m9', 9), msg('m7', 7)], hasMore: true, searching: false, failed: false });
  });

  it('never lets an older answer replace a newer one', async () => {
    const h = harness();
    h.search.update('c1', 'old');
    h.tick();
    h.search.update('c1', 'new');
    h.tick();
    await h.asked[1]!.answer(page([5], false));
    await h.asked[0]!.answer(page([1, 2, 3], false));
    expect(ids(h.last().results)).toEqual(['m5']);
  });

  it('an emptied query resets at once and drops the answer still to come', async () => {
    const h = harness();
    h.search.update('c1', 'abc');
    h.tick();
    h.search.update('c1', '');
    expect(h.last()).toEqual({ results: null, hasMore: false, searching: false, failed: false });
    await h.asked[0]!.answer(page([1], false));
    expect(h.last().results).toBeNull();
  });

  it('a failed search shows an empty result with the failure; a new query clears it', async () => {
    const h = harness();
    h.search.update('c1', 'abc');
    h.tick();
    await h.asked[0]!.fail();
    expect(h.last()).toEqual({ results: [], hasMore: false, searching: false, failed: true });
    h.search.update('c1', 'abcd');
    expect(h.last()).toMatchObject({ searching: true, failed: false });
  });

  it('loads further pages before the last hit and appends them', async () => {
    const h = harness();
    h.search.update('c1', 'abc');
    h.tick();
    await h.asked[0]!.answer(page([30, 20], true));
    h.search.loadMore();
    h.search.loadMore();
    expect(h.asked).toHaveLength(2);
    expect(h.asked[1]!.paging).toEqual({ limit: 20, before: 20 });
    expect(h.last().searching).toBe(true);
    await h.asked[1]!.answer(page([10], false));
    expect(ids(h.last().results)).toEqual(['m30', 'm20', 'm10']);
    expect(h.last().hasMore).toBe(false);
  });

  it('a failed page keeps the results and can be retried', async () => {
    const h = harness();
    h.search.update('c1', 'abc');
    h.tick();
    await h.asked[0]!.answer(page([30, 20], true));
    h.search.loadMore();
    await h.asked[1]!.fail();
    expect(h.last()).toMatchObject({ hasMore: true, searching: false, failed: true });
    expect(ids(h.last().results)).toEqual(['m30', 'm20']);
    h.search.loadMore();
    expect(h.last()).toMatchObject({ searching: true, failed: false });
    await h.asked[2]!.answer(page([10], true));
    expect(h.last()).toMatchObject({ hasMore: true, searching: false, failed: false });
  });

  it('a new query while a page loads wins over that page', async () => {
    const h = harness();
    h.search.update('c1', 'abc');
    h.tick();
    await h.asked[0]!.answer(page([30, 20], true));
    h.search.loadMore();
    h.search.update('c1', 'xyz');
    h.tick();
    await h.asked[1]!.answer(page([10], false));
    expect(h.last().searching).toBe(true);
    await h.asked[2]!.answer(page([4], false));
    expect(ids(h.last().results)).toEqual(['m4']);
  });

  it('does nothing more before the first results, and nothing after it is disposed', async () => {
    const h = harness();
    h.search.loadMore();
    expect(h.asked).toHaveLength(0);
    h.search.update('c2', 'abc');
    h.search.dispose();
    h.tick();
    expect(h.asked).toHaveLength(0);
  });
});
