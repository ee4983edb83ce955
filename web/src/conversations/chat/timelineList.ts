// The open conversation's loaded messages as the timeline reads them: every message's id, to
// place and find rows by, and views only of the rows it draws, so a conversation that holds
// thousands of messages costs what its drawn rows cost to open.

import type { MessageView } from '../message/messageView';
import type { IdList, RowRange } from './rowWindow';

export interface TimelineList {
  /** Every loaded message's id, in seq order. */
  readonly ids: IdList;
  /** The newest loaded message, as placement reads it; undefined while none is. */
  readonly last: { readonly id: string; readonly senderId: string; readonly pending?: boolean } | undefined;
  /** The views of the rows in `drawn`; the same array while none of them changed. */
  viewsOf(drawn: RowRange): readonly MessageView[];
}

const NO_VIEWS: readonly MessageView[] = [];

export const EMPTY_TIMELINE: TimelineList = { ids: [], last: undefined, viewsOf: () => NO_VIEWS };

/**
 * The ids of `messages` read in place. A row the window looks for mostly stands near one end of
 * the list (the newest rows, or a page just put in front), so the search walks in from both.
 */
export function idsOf(messages: readonly { readonly id: string }[]): IdList {
  return {
    length: messages.length,
    at: (index) => messages.at(index)?.id,
    indexOf(id) {
      for (let low = 0, high = messages.length - 1; low <= high; low += 1, high -= 1) {
        if (messages[low]!.id === id) return low;
        if (messages[high]!.id === id) return high;
      }
      return -1;
    },
  };
}
