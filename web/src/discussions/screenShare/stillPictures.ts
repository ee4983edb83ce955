// The host refreshes a still source several times a second, so that its decoding never waits
// on a lone frame. Each refresh decodes to the picture already in the track; written again, it
// is encoded and sent to every peer as a tiny frame, and the peers' jitter buffers, which size
// their delay by how much frames differ in size and how often they come, hold every real
// change longer. A still picture is written again only this often, so a still share stays alive.
export const STILL_PICTURE_INTERVAL_US = 1_000_000;

/**
 * Whether the decoded frame stamped `timestampUs` is written to the track, the last one written
 * having been stamped `lastWrittenUs`: every changed picture, and a still one once an interval.
 */
export function writesDecodedFrame(still: boolean, lastWrittenUs: number | null, timestampUs: number): boolean {
  if (!still || lastWrittenUs === null || timestampUs < lastWrittenUs) return true;
  return timestampUs - lastWrittenUs >= STILL_PICTURE_INTERVAL_US;
}
