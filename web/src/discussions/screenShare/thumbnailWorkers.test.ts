import { describe, expect, it } from 'vitest';
import { fetchThumbnails } from './thumbnailWorkers';
import type { CaptureSource } from './types';

const sources: CaptureSource[] = Array.from({ length: 7 }, (_, index) => ({
  id: `window:${index}`,
  name: `窗口 ${index}`,
  kind: 'window',
}));

/** A host whose thumbnail requests each wait until the test answers them. */
function controlledHost() {
  const pending = new Map<string, (value: string | null) => void>();
  const started: string[] = [];
  return {
    started,
    inFlight: () => [...pending.keys()],
    fetchOne: (sourceId: string) =>
      new Promise<string | null>((resolve) => {
        started.push(sourceId);
        pending.set(sourceId, resolve);
      }),
    answer: async (sourceId: string, value: string | null) => {
      pending.get(sourceId)?.(value);
      pending.delete(sourceId);
      await new Promise((resolve) => setTimeout(resolve, 0));
    },
  };
}

describe('fetchThumbnails', () => {
  it('keeps three requests in flight, takes sources in list order and stores each result at once', async () => {
    const host = controlledHost();
    const stored: string[] = [];
    const done = fetchThumbnails(sources, host.fetchOne, (id, value) => stored.push(`${id}=${value}`), () => false);
    expect(host.inFlight()).toEqual(['window:0', 'window:1', 'window:2']);
    await host.answer('window:1', 'data:image/jpeg;base64,AQ==');
    expect(stored).toEqual(['window:1=data:image/jpeg;base64,AQ==']);
    expect(host.inFlight()).toEqual(['window:0', 'window:2', 'window:3']);
    await host.answer('window:0', null);
    for (const id of ['window:2', 'window:3', 'window:4', 'window:5', 'window:6']) await host.answer(id, 'x');
    await done;
    expect(host.started).toEqual(sources.map((source) => source.id));
    expect(stored.slice(0, 2)).toEqual(['window:1=data:image/jpeg;base64,AQ==', 'window:0=failed']);
    expect(stored).toHaveLength(7);
  });

  it('stores a failed request as "failed"', async () => {
    const stored: Record<string, string> = {};
    await fetchThumbnails(sources.slice(0, 2), async (id) => (id === 'window:0' ? Promise.reject(new Error('x')) : 'img'), (id, value) => {
      stored[id] = value;
    }, () => false);
    expect(stored).toEqual({ 'window:0': 'failed', 'window:1': 'img' });
  });

  it('once cancelled, each worker ends after its current request and stores nothing more', async () => {
    const host = controlledHost();
    const stored: string[] = [];
    let cancelled = false;
    const done = fetchThumbnails(sources, host.fetchOne, (id) => stored.push(id), () => cancelled);
    cancelled = true;
    for (const id of ['window:0', 'window:1', 'window:2']) await host.answer(id, 'x');
    await done;
    expect(host.started).toEqual(['window:0', 'window:1', 'window:2']);
    expect(stored).toEqual([]);
  });
});
