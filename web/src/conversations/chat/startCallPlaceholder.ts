// Stands in for the call provider's `startCall` until calls are part of this build: the call
// buttons stay visible and a press places no call.

import type { CallKind } from '../../messaging';

export type StartCall = (conversationId: string, peerId: string, kind: CallKind) => void;

export const startCallPlaceholder: StartCall = () => undefined;
