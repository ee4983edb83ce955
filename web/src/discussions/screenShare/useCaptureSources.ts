import { useEffect, useState } from 'react';
import { captureThumbnail, listCaptureSources } from './captureSources';
import { fetchThumbnails, type ThumbnailMap } from './thumbnailWorkers';
import type { CaptureSource } from './types';

export interface CaptureSourceFetchers {
  list(): Promise<CaptureSource[]>;
  thumbnail(sourceId: string): Promise<string | null>;
}

const hostFetchers: CaptureSourceFetchers = {
  list: () => listCaptureSources(),
  thumbnail: (sourceId) => captureThumbnail(sourceId),
};

export interface CaptureSourcesView {
  /** null while the list loads. */
  sources: CaptureSource[] | null;
  thumbnails: ThumbnailMap;
}

/** Loads the list afresh each time `open` turns true; a reply after closing or reopening is dropped. */
export function useCaptureSources(open: boolean, fetchers: CaptureSourceFetchers = hostFetchers): CaptureSourcesView {
  const [view, setView] = useState<CaptureSourcesView>({ sources: null, thumbnails: {} });

  useEffect(() => {
    if (!open) return;
    let cancelled = false;
    setView({ sources: null, thumbnails: {} });
    void (async () => {
      const sources = await fetchers.list().catch(() => []);
      if (cancelled) return;
      setView({ sources, thumbnails: {} });
      await fetchThumbnails(
        sources,
        fetchers.thumbnail,
        (sourceId, thumbnail) =>
          setView((current) => ({ ...current, thumbnails: { ...current.thumbnails, [sourceId]: thumbnail } })),
        () => cancelled,
      );
    })();
    return () => {
      cancelled = true;
    };
  }, [open, fetchers]);

  return view;
}
