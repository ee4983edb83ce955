// The join dialog's group-name search: waits for typing to pause and keeps only the newest keyword's reply.

import { useEffect, useState } from 'react';
import { apiSearchGroups, type GroupSearchHit } from '../../messaging/api';
import { failureText } from './dialogRules';
import { GROUP_SEARCH_FAILED_TEXT, KEYWORD_SEARCH_DELAY_MS } from './groupRules';

export interface GroupSearch {
  /** Null while idle or while the current keyword's search waits or runs. */
  hits: readonly GroupSearchHit[] | null;
  searching: boolean;
  error: string | null;
}

interface Outcome {
  keyword: string;
  hits: readonly GroupSearchHit[];
  error: string | null;
}

const IDLE: GroupSearch = { hits: null, searching: false, error: null };

/** Searches for the keyword once it has stood still; null stops and forgets any search. */
export function useGroupSearch(keyword: string | null): GroupSearch {
  const [outcome, setOutcome] = useState<Outcome | null>(null);

  useEffect(() => {
    setOutcome(null);
    if (keyword === null) return;
    let superseded = false;
    const abort = new AbortController();
    const timer = window.setTimeout(() => {
      apiSearchGroups(keyword, { signal: abort.signal }).then(
        (reply) => {
          if (!superseded) setOutcome({ keyword, hits: reply.groups, error: null });
        },
        (error: unknown) => {
          if (!superseded) setOutcome({ keyword, hits: [], error: failureText(error, GROUP_SEARCH_FAILED_TEXT) });
        },
      );
    }, KEYWORD_SEARCH_DELAY_MS);
    return () => {
      superseded = true;
      window.clearTimeout(timer);
      abort.abort();
    };
  }, [keyword]);

  if (keyword === null) return IDLE;
  if (outcome === null || outcome.keyword !== keyword) return { hits: null, searching: true, error: null };
  return { hits: outcome.hits, searching: false, error: outcome.error };
}
