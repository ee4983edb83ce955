// What the rest of the page may ask of calls: the phase, and placing one.

import { createContext, useContext } from 'react';
import type { CallKind } from '../messaging/api';
import type { CallPhase } from './callRules';

/** Without a kind the call is an audio call. Does nothing while a call exists. */
export type StartCall = (conversationId: string, peerId: string, kind?: CallKind) => void;

export interface CallContextValue {
  phase: CallPhase;
  startCall: StartCall;
}

export const CallContext = createContext<CallContextValue | null>(null);

export const OUTSIDE_CALL_PROVIDER_MESSAGE = 'useCall 必须在 <CallProvider> 内使用';

export function useCall(): CallContextValue {
  const value = useContext(CallContext);
  if (!value) throw new Error(OUTSIDE_CALL_PROVIDER_MESSAGE);
  return value;
}
