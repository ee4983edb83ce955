export { ImageViewer, type ImageViewerProps } from './ImageViewer';
export { VideoViewer, type VideoViewerProps } from './VideoViewer';
export { VideoBubble, type VideoBubbleProps } from './VideoBubble';
export { VoicePlayer, type VoicePlayerProps } from './VoicePlayer';
export { fitSize, type BoxSize } from './fitSize';
