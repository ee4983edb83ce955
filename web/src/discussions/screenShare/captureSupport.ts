import { hostPlatform, isDesktopHost } from '../../theme/platform';

// Whether a share can go through the host's native capture, or must use the browser's own
// display capture. The host's capture is not used on Linux, where the web view captures well itself.

export interface CaptureEnvironment {
  inDesktopHost: boolean;
  platform: string;
  hasVideoDecoder: boolean;
  hasEncodedVideoChunk: boolean;
  hasTrackGenerator: boolean;
  hasCanvasCaptureStream: boolean;
}

/** The host answers the capture commands for the page: inside it, on any platform but Linux. */
export function hostCaptureAvailable(inDesktopHost: boolean, platform: string): boolean {
  return inDesktopHost && platform !== 'linux';
}

export function canCaptureNatively(environment: CaptureEnvironment): boolean {
  return (
    hostCaptureAvailable(environment.inDesktopHost, environment.platform) &&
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
    platform: hostPlatform,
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
