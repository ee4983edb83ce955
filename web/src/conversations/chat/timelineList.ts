// The open conversation's loaded messages as the timeline reads them: every message's id, to
// place and find rows by, and views only of the rows it draws, so a conversation that holds
// thousands of messages costs what its drawn rows cost to open.

import type { MessageView } from '../message/messageView';
import type { RowRange } from './rowWindow';

export interface TimelineList {
  /** Every loaded message's id, in seq order. */
  readonly ids: readonly string[];
  /** The newest loaded message, as placement reads it; undefined while none is. */
  readonly last: { readonly id: string; readonly senderId: string; readonly pending?: boolean } | undefined;
  /** The views of the rows in `drawn`; the same array while none of them changed. */
  viewsOf(drawn: RowRange): readonly MessageView[];
}

const NO_VIEWS: readonly MessageView[] = [];

export const EMPTY_TIMELINE: TimelineList = { ids: [], last: undefined, viewsOf: () => NO_VIEWS };
