// The real world behind a discussion session: the messaging server, the browser's media and peer
// connections, the shared ICE servers and the host's screen capture.

import { logSelectedCandidatePair } from '../../calls/candidatePair';
import {
  ICE_REFRESH_WAIT_MS,
  iceServersFresh,
  iceServersNow,
  onIceServersChanged,
  refreshIceServers,
} from '../../calls/iceServers';
import { settings } from '../../settings';
import {
  apiEndDiscussion,
  apiGetDiscussionMessages,
  apiInviteToDiscussion,
  apiJoinDiscussion,
  apiLeaveDiscussion,
  apiSendDiscussionMessage,
  apiSendDiscussionSignal,
} from '../../messaging/api';
import {
  closeShareOverlay,
  hostCaptureRefusal,
  nativeCaptureSupported,
  openShareOverlay,
  startNativeScreenShare,
} from '../screenShare';
import type { SessionDeps } from './session';

export type SessionContext = Pick<SessionDeps, 'meId' | 'showDiscussion'>;

export function browserSessionDeps(context: SessionContext): SessionDeps {
  return {
    ...context,
    api: {
      apiJoinDiscussion,
      apiLeaveDiscussion,
      apiEndDiscussion,
      apiInviteToDiscussion,
      apiSendDiscussionSignal,
      apiSendDiscussionMessage,
      apiGetDiscussionMessages,
    },
    media: {
      getUserMedia: (constraints) => navigator.mediaDevices.getUserMedia(constraints),
      getDisplayMedia: (constraints) => navigator.mediaDevices.getDisplayMedia(constraints),
    },
    share: {
      nativeCaptureSupported,
      hostCaptureRefusal: () => hostCaptureRefusal(),
      startNativeScreenShare: (sourceId) => startNativeScreenShare(sourceId),
      openShareOverlay: () => void openShareOverlay(),
      closeShareOverlay: () => void closeShareOverlay().catch(() => undefined),
    },
    newPeerConnection: (config) => new RTCPeerConnection(config),
    newStream: (tracks) => new MediaStream(tracks),
    iceServersNow,
    iceServersFresh: () => iceServersFresh(ICE_REFRESH_WAIT_MS),
    refreshIceServers,
    onIceServersChanged,
    connectDeadlineMs: settings.connectDeadlineMs,
    logSelectedCandidatePair: (pc, tag) => void logSelectedCandidatePair(pc, tag),
  };
}
