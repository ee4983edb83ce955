import { useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';
import { readToken } from '../account/token';
import { useChatReader, useChatSelector, type ChatStoreValue } from '../messaging/store';
import { browserCallDeps } from './browserCallDeps';
import { CallInterface } from './CallInterface';
import { CallSession, type CallSessionDeps } from './callSession';
import { CallContext, type CallContextValue, type StartCall } from './useCall';

export interface CallProviderProps {
  children: ReactNode;
  /** Tests replace the browser and the server. */
  deps?: CallSessionDeps;
}

const pickOnWsEvent = (s: ChatStoreValue) => s.onWsEvent;

/** One-to-one calls for the signed-in user: at most one at a time, drawn over the shell. */
export function CallProvider({ children, deps }: CallProviderProps) {
  // Users are looked up when a call needs them, so news of users leaves the shell undrawn.
  const onWsEvent = useChatSelector(pickOnWsEvent);
  const read = useChatReader();
  const [session] = useState(
    () =>
      new CallSession(
        deps ??
          // Keyed by the token above this provider, so the token now is this session's.
          browserCallDeps(readToken(), {
            knownUser: (userId) => {
              const view = read().getUser(userId);
              return view.realName === undefined ? null : view;
            },
            userView: (userId) => read().getUser(userId),
          }),
      ),
  );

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
