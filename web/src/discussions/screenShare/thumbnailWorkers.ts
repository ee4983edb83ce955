import type { CaptureSource } from './types';

// Thumbnails come in a few at a time so the first cards fill quickly without a capture
// starting for every source at once.

export const THUMBNAIL_WORKERS = 3;
export const THUMBNAIL_FAILED = 'failed';

/** A source's image address, or the marker "failed" when the host gave none. */
export type ThumbnailMap = Record<string, string>;

/**
 * Runs `fetchOne` over the sources in list order with `workers` requests at most in flight,
 * storing each result as soon as it arrives; once `cancelled()` holds, each worker ends after
 * its current request.
 */
export async function fetchThumbnails(
  sources: readonly CaptureSource[],
  fetchOne: (sourceId: string) => Promise<string | null>,
  store: (sourceId: string, thumbnail: string) => void,
  cancelled: () => boolean,
  workers = THUMBNAIL_WORKERS,
): Promise<void> {
  let next = 0;
  const work = async () => {
    while (!cancelled() && next < sources.length) {
      const source = sources[next++]!;
      let thumbnail: string | null;
      try {
        thumbnail = await fetchOne(source.id);
      } catch {
        thumbnail = null;
      }
      if (cancelled()) return;
      store(source.id, thumbnail ?? THUMBNAIL_FAILED);
    }
  };
  await Promise.all(Array.from({ length: Math.min(workers, sources.length) }, work));
}
