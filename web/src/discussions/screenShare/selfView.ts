import type { TrackSink } from './types';

// The sharer's own tile plays the share from a track of its own that takes a few of the
// share's frames a second. Inside the host every new picture in the window redraws the whole
// window in software, and a screen shared with that window on it changes with each new picture
// of its own tile, which the capture then grabs again: at the share's own rate the self view
// cost more than the share itself.
export const SELF_VIEW_FPS = 5;

/** Whether the frame stamped `timestampUs` goes to the self view, the last one that did having been stamped `lastUs`. */
export function selfViewDue(lastUs: number | null, timestampUs: number, fps = SELF_VIEW_FPS): boolean {
  if (lastUs === null || timestampUs < lastUs) return true;
  return timestampUs - lastUs >= 1_000_000 / fps;
}

export interface SharedSinks extends TrackSink {
  /** The self view's track. */
  selfView: MediaStreamTrack;
}

/** Every frame goes to `sent`; a copy of one every 1/`fps` s of frame time goes to `view`. Closing closes both. */
export function withSelfView(sent: TrackSink, view: TrackSink, fps = SELF_VIEW_FPS): SharedSinks {
  let lastShownUs: number | null = null;
  return {
    track: sent.track,
    selfView: view.track,
    push(frame) {
      if (selfViewDue(lastShownUs, frame.timestamp, fps)) {
        try {
          view.push(frame.clone());
          lastShownUs = frame.timestamp;
        } catch {
          // A frame that cannot be copied is still sent; the self view shows the one before.
        }
      }
      sent.push(frame);
    },
    // The sent track skips refreshes of a still picture, but the self view samples the share
    // a few times a second: a change it skipped as too soon after its last picture would
    // otherwise wait for the next change, or the next picture written a second later.
    offerStill(frame) {
      if (!selfViewDue(lastShownUs, frame.timestamp, fps)) {
        frame.close();
        return;
      }
      lastShownUs = frame.timestamp;
      view.push(frame);
    },
    close() {
      sent.close();
      view.close();
    },
  };
}
