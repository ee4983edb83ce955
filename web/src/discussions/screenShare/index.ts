// Sharing a screen or a window into a discussion room through the host's capture.
export type { CaptureSource, FrameMessage, NativeShare, TrackSink } from './types';
export { nativeCaptureSupported, canCaptureNatively, type CaptureEnvironment } from './captureSupport';
export { listCaptureSources, captureThumbnail, hostCaptureRefusal } from './captureSources';
export { errorText } from './errorText';
export { decodeFrameData } from './frameData';
export { createTrackSink } from './trackSink';
export { startNativeScreenShare, isShareCancel, NATIVE_CAPTURE_UNSUPPORTED, SHARE_CANCELLED } from './nativeShare';
export { ScreenSourcePicker, type ScreenSourcePickerProps } from './ScreenSourcePicker';
export { openShareOverlay, closeShareOverlay, SHARE_OVERLAY_LABEL, SHARE_STOP_EVENT } from './shareOverlay';
