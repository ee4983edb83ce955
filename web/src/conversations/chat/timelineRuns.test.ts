import { describe, expect, it } from 'vitest';
import { createTimelineRuns, RUN_SEQS } from './timelineRuns';
import { view } from './viewFixtures.test-support';

const views = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, k) => view(`m${from + k}`, { seq: from + k }));

describe('createTimelineRuns', () => {
  it('puts each block of sequence numbers in its own run, in order', () => {
    const runs = createTimelineRuns()(views(RUN_SEQS - 2, RUN_SEQS + 1));
    expect(runs.map((run) => [run.key, run.rows.map((row) => row.seq)])).toEqual([
      [0, [RUN_SEQS - 2, RUN_SEQS - 1]],
      [1, [RUN_SEQS, RUN_SEQS + 1]],
    ]);
  });

  it.each([
    ['a message arrives', (held: ReturnType<typeof views>) => [...held, view('new', { seq: 2 * RUN_SEQS + 5 })], [true, false]],
    ['an older page is put above', (held: ReturnType<typeof views>) => [...views(1, RUN_SEQS - 1), ...held], [true, true]],
  ])('keeps the arrays of the runs that %s leaves alone', (_case, change, kept) => {
    const runsOf = createTimelineRuns();
    const held = views(RUN_SEQS + 1, 2 * RUN_SEQS + 4);
    const before = runsOf(held);
    const after = runsOf(change(held));
    expect(before.map((run, i) => after.find((next) => next.key === run.key)?.rows === before[i]?.rows)).toEqual(kept);
  });
});
