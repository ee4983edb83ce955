import { isDesktopHost } from '../../theme/platform';

// Whether a share can go through the host's native capture, or must use the browser's own
// display capture. On every platform the host's capture comes first: the web view of the Linux
// host cannot capture a display at all. Whether the host itself can capture (it needs an X
// display) is only known from its answer to the listing (hostCaptureRefusal).

export interface CaptureEnvironment {
  inDesktopHost: boolean;
  hasVideoDecoder: boolean;
  hasEncodedVideoChunk: boolean;
  hasTrackGenerator: boolean;
  hasCanvasCaptureStream: boolean;
}

export function canCaptureNatively(environment: CaptureEnvironment): boolean {
  return (
    environment.inDesktopHost &&
    environment.hasVideoDecoder &&
    environment.hasEncodedVideoChunk &&
    (environment.hasTrackGenerator || environment.hasCanvasCaptureStream)
  );
}

/** A video track generator of the web view: MediaStreamTrackGenerator, or VideoTrackGenerator. */
export interface TrackGeneratorLike {
  track?: MediaStreamTrack;
  writable: WritableStream<VideoFrame>;
}
export type TrackGeneratorConstructor = new (init: { kind: 'video' }) => TrackGeneratorLike;

export function trackGeneratorOf(scope: object = globalThis): TrackGeneratorConstructor | undefined {
  const candidate = (scope as Record<string, unknown>).MediaStreamTrackGenerator;
  return typeof candidate === 'function' ? (candidate as TrackGeneratorConstructor) : undefined;
}

export function captureEnvironmentOf(scope: object = globalThis): CaptureEnvironment {
  const members = scope as Record<string, unknown>;
  const canvas = members.HTMLCanvasElement as { prototype?: object } | undefined;
  return {
    inDesktopHost: isDesktopHost,
    hasVideoDecoder: typeof members.VideoDecoder === 'function',
    hasEncodedVideoChunk: typeof members.EncodedVideoChunk === 'function',
    hasTrackGenerator: trackGeneratorOf(scope) !== undefined,
    hasCanvasCaptureStream: typeof canvas?.prototype === 'object' && 'captureStream' in canvas.prototype,
  };
}

/** True when this page can share through the host's capture and its own video decoder. */
export function nativeCaptureSupported(): boolean {
  return canCaptureNatively(captureEnvironmentOf());
}
