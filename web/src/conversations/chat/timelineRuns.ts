// The timeline in runs of rows, each drawn on its own: a run holds the messages of one block of
// sequence numbers, so a message that arrives, or an older page put above, changes only the
// runs it falls in and the others are not walked again.

import type { MessageView } from '../message/messageView';

export const RUN_SEQS = 64;

export interface TimelineRun {
  key: number;
  rows: readonly MessageView[];
}

const runKeyOf = (view: MessageView) => Math.floor(view.seq / RUN_SEQS);

/** Splits each list into runs; a run whose rows are the very same as last time keeps its array. */
export function createTimelineRuns(): (views: readonly MessageView[]) => TimelineRun[] {
  let held = new Map<number, readonly MessageView[]>();
  return (views) => {
    const runs: TimelineRun[] = [];
    for (const view of views) {
      const key = runKeyOf(view);
      const last = runs.at(-1);
      if (last?.key === key) (last.rows as MessageView[]).push(view);
      else runs.push({ key, rows: [view] });
    }
    const next = new Map<number, readonly MessageView[]>();
    for (const run of runs) {
      const before = held.get(run.key);
      if (before && before.length === run.rows.length && before.every((row, i) => row === run.rows[i])) run.rows = before;
      next.set(run.key, run.rows);
    }
    held = next;
    return runs;
  };
}
