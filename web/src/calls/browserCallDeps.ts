// The call session's view of the browser and the messaging server.

import {
  apiAcceptCall,
  apiDeclineCall,
  apiHangupCall,
  apiSendCallSignal,
  apiStartCall,
} from '../messaging/api';
import type { CallPeer } from './callRules';
import type { CallSessionDeps } from './callSession';
import { settings } from '../settings';
import { ICE_REFRESH_WAIT_MS, iceServersFresh, onIceServersChanged } from './iceServers';

export interface CallUsers {
  knownUser(userId: string): CallPeer | null;
  userView(userId: string): CallPeer;
}

/** Requests carry the session's own token, so a call never continues under another account. */
export function browserCallDeps(token: string | null, users: CallUsers): CallSessionDeps {
  const options = { token };
  return {
    api: {
      startCall: (conversationId, kind) => apiStartCall(conversationId, kind, options),
      accept: (callId) => apiAcceptCall(callId, options),
      decline: (callId) => apiDeclineCall(callId, options),
      hangup: (callId, reason) => apiHangupCall(callId, reason, options),
      signal: (callId, data) => apiSendCallSignal(callId, data, options),
    },
    knownUser: (userId) => users.knownUser(userId),
    userView: (userId) => users.userView(userId),
    getUserMedia: (constraints) => {
      const devices = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;
      if (!devices?.getUserMedia) return Promise.reject(new Error('no media devices'));
      return devices.getUserMedia(constraints);
    },
    createPeerConnection: (config) => new RTCPeerConnection(config),
    iceServersFresh: () => iceServersFresh(ICE_REFRESH_WAIT_MS),
    onIceServersChanged,
    connectDeadlineMs: settings.connectDeadlineMs,
    newStream: (tracks) => new MediaStream(tracks),
  };
}
