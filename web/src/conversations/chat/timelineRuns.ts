// The timeline in runs of rows, each drawn on its own: a run holds the messages of one block of
// sequence numbers, so a message that arrives, or an older page put above, changes only the
// runs it falls in and the others are not walked again.

import { sameItems, startsWithAll } from '../message/grownList';
import type { MessageView } from '../message/messageView';

export const RUN_SEQS = 64;

export interface TimelineRun {
  key: number;
  rows: readonly MessageView[];
}

const runKeyOf = (view: MessageView) => Math.floor(view.seq / RUN_SEQS);

/**
 * Splits each list into runs; a run whose rows are the very same as last time keeps its array.
 * A list that only grew at its end is split again from its last run on.
 */
export function createTimelineRuns(): (views: readonly MessageView[]) => TimelineRun[] {
  let held = new Map<number, readonly MessageView[]>();
  let last: { views: readonly MessageView[]; runs: readonly TimelineRun[] } = { views: [], runs: [] };
  return (views) => {
    const kept = startsWithAll(last.views, views) ? last.runs.slice(0, -1) : [];
    const from = kept.reduce((count, run) => count + run.rows.length, 0);
    const fresh: TimelineRun[] = [];
    for (const view of views.slice(from)) {
      const key = runKeyOf(view);
      const run = fresh.at(-1);
      if (run?.key === key) (run.rows as MessageView[]).push(view);
      else fresh.push({ key, rows: [view] });
    }
    const next = new Map<number, readonly MessageView[]>();
    for (const run of kept) next.set(run.key, run.rows);
    for (const run of fresh) {
      const before = held.get(run.key);
      if (before && sameItems(before, run.rows)) run.rows = before;
      next.set(run.key, run.rows);
    }
    held = next;
    const runs = [...kept, ...fresh];
    last = { views, runs };
    return runs;
  };
}
