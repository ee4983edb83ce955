// Records of a native screen share, as the host's capture commands speak them.

/** A screen ("display:N", kind "monitor") or a window ("window:N", kind "window"). */
export interface CaptureSource {
  id: string;
  name: string;
  kind: 'monitor' | 'window';
}

/** One encoded access unit from the host: key-frame mark, microseconds, Annex-B bytes in base64. */
export interface FrameMessage {
  k: boolean;
  t: number;
  d: string;
  /** The same picture as the frame before: the source showed no change. */
  s?: boolean;
}

/** A live video track fed one decoded frame at a time. */
export interface TrackSink {
  track: MediaStreamTrack;
  /** Hands over a decoded frame; the sink owns it from here and closes it. */
  push(frame: VideoFrame): void;
  /**
   * Hands over a decoded picture the track does not get, as it shows what the last one pushed
   * showed; the sink owns it from here and closes it, or shows it elsewhere first.
   */
  offerStill?(frame: VideoFrame): void;
  close(): void;
}

/** A running native share: the generated track and the way to end it (once). */
export interface NativeShare {
  track: MediaStreamTrack;
  /** The same picture at a few frames a second, for the sharer's own tile; the track itself where absent. */
  selfView?: MediaStreamTrack;
  stop(): void;
  /**
   * Settles when the shared screen or window is gone (a closed window, the desktop ended its
   * cast); the share is stopped then.
   */
  ended: Promise<void>;
}
