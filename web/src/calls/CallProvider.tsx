import { useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';
import { readToken } from '../account/token';
import { useChatSelector } from '../messaging/store';
import { useLatest } from '../kit/useLatest';
import { browserCallDeps } from './browserCallDeps';
import { CallInterface } from './CallInterface';
import { CallSession, type CallSessionDeps } from './callSession';
import { CallContext, type CallContextValue, type StartCall } from './useCall';

export interface CallProviderProps {
  children: ReactNode;
  /** Tests replace the browser and the server. */
  deps?: CallSessionDeps;
}

/** One-to-one calls for the signed-in user: at most one at a time, drawn over the shell. */
export function CallProvider({ children, deps }: CallProviderProps) {
  const store = useChatSelector((s) => ({ getUser: s.getUser, onWsEvent: s.onWsEvent }));
  const storeRef = useLatest(store);
  const [session] = useState(
    () =>
      new CallSession(
        deps ??
          // Keyed by the token above this provider, so the token now is this session's.
          browserCallDeps(readToken(), {
            knownUser: (userId) => {
              const view = storeRef.current.getUser(userId);
              return view.realName === undefined ? null : view;
            },
            userView: (userId) => storeRef.current.getUser(userId),
          }),
      ),
  );

  const { onWsEvent } = store;
  useEffect(() => onWsEvent(session.handleEvent), [onWsEvent, session]);

  useEffect(() => {
    session.mount();
    return () => session.unmount();
  }, [session]);

  const view = useSyncExternalStore(session.subscribe, session.getView);
  const startCall = useMemo<StartCall>(
    () => (conversationId, peerId, kind) => void session.startCall(conversationId, peerId, kind),
    [session],
  );
  const value = useMemo<CallContextValue>(() => ({ phase: view.phase, startCall }), [view.phase, startCall]);

  return (
    <CallContext value={value}>
      {children}
      <CallInterface view={view} session={session} />
    </CallContext>
  );
}
