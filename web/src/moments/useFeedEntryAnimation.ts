// Slides the feed's cards in: the first screenful once, then only posts new at the top. Posts that
// arrive while the pane is hidden count as seen, so they do not animate later.

import { useLayoutEffect, useRef, type RefObject } from 'react';
import type { MomentPost } from '../messaging';
import { slideUp } from '../theme/motion';
import { entryPlan } from './entryAnimation';

export function useFeedEntryAnimation(
  feedRef: RefObject<HTMLElement | null>,
  posts: readonly MomentPost[],
  active: boolean,
  loading: boolean,
): void {
  const seen = useRef<ReadonlySet<string>>(new Set());
  const animatedOnce = useRef(false);
  const count = posts.length;
  const firstId = posts[0]?.id;

  useLayoutEffect(() => {
    if (loading) return;
    const ids = posts.map((post) => post.id);
    const previous = seen.current;
    seen.current = new Set(ids);
    const feed = feedRef.current;
    if (!active || ids.length === 0 || !feed) return;
    const plan = entryPlan(ids, animatedOnce.current ? previous : null);
    animatedOnce.current = true;
    if (plan.count === 0) return;
    const cards = [...feed.querySelectorAll<HTMLElement>(':scope > .moments-post')].slice(0, plan.count);
    if (cards.length > 0) slideUp(cards, 8, plan.stagger);
    // Only these changes start a pass; the posts are read as they are then.
  }, [active, loading, count, firstId]);
}
