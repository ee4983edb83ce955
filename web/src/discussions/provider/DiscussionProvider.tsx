// Keeps the user's discussion room alive across the main shell's modules and offers it through
// useDiscussion; draws the screen-source picker, the invitation toast and the return bar.

import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { prefetchIceServers } from '../../calls/iceServers';
import { useChatSelector } from '../../messaging/store';
import type { ModuleKey, Navigate } from '../../navigation';
import { isDesktopHost } from '../../theme/platform';
import { ScreenSourcePicker } from '../screenShare';
import { DiscussionContext, type DiscussionContextValue } from './context';
import { browserSessionDeps, type SessionContext } from './defaultDeps';
import { InvitationToast } from './InvitationToast';
import { ReturnBar } from './ReturnBar';
import { DiscussionSession, type SessionDeps } from './session';
import { listenToShareStop, useShareStopEvent, type ListenToShareStop } from './useShareStopEvent';

export interface DiscussionProviderProps {
  onNavigate: Navigate;
  activeModule: ModuleKey;
  children: ReactNode;
}

export function DiscussionProvider(props: DiscussionProviderProps) {
  return (
    <DiscussionProviderWith
      {...props}
      makeDeps={browserSessionDeps}
      inDesktopHost={isDesktopHost}
      listenToShareStop={listenToShareStop}
      prefetchIceServers={prefetchIceServers}
    />
  );
}

export interface DiscussionProviderWithProps extends DiscussionProviderProps {
  makeDeps: (context: SessionContext) => SessionDeps;
  inDesktopHost: boolean;
  listenToShareStop: ListenToShareStop;
  prefetchIceServers: () => void;
}

/** The provider over the given world; tests hand it fakes. */
export function DiscussionProviderWith({
  onNavigate,
  activeModule,
  children,
  makeDeps,
  inDesktopHost,
  listenToShareStop: listenTo,
  prefetchIceServers: prefetch,
}: DiscussionProviderWithProps) {
  const { meId, onWsEvent } = useChatSelector((s) => ({ meId: s.meId, onWsEvent: s.onWsEvent }));
  const meIdRef = useRef(meId);
  meIdRef.current = meId;
  const navigateRef = useRef(onNavigate);
  navigateRef.current = onNavigate;

  const [session] = useState(
    () =>
      new DiscussionSession(
        makeDeps({ meId: () => meIdRef.current, showDiscussion: () => navigateRef.current('discussion') }),
      ),
  );
  const view = useSyncExternalStore(session.store.subscribe, session.store.current);

  useEffect(() => {
    prefetch();
    return () => session.dispose();
  }, [session, prefetch]);
  useEffect(() => onWsEvent(session.handleEvent), [onWsEvent, session]);
  const stopShare = useCallback(() => session.stopShare(), [session]);
  useShareStopEvent(inDesktopHost, listenTo, stopShare);

  const actions = useMemo(
    () => ({
      join: (id: string) => session.join(id),
      leave: () => session.leave(),
      endRoom: () => session.endRoom(),
      toggleMic: () => session.toggleMic(),
      toggleCamera: () => session.toggleCamera(),
      toggleScreen: () => session.toggleScreen(),
      toggleHand: () => session.toggleHand(),
      muteParticipant: (peerId: string) => session.muteParticipant(peerId),
      sendMessage: (text: string) => session.sendMessage(text),
      invite: (userIds: string[]) => session.invite(userIds),
    }),
    [session],
  );

  const camAllowed = session.camAllowed();
  const value = useMemo<DiscussionContextValue>(() => {
    const { invitation: _invitation, pickerOpen: _pickerOpen, ...roomState } = view;
    return { ...roomState, camAllowed, ...actions };
  }, [view, camAllowed, actions]);

  const { room, invitation, pickerOpen } = view;
  return (
    <DiscussionContext.Provider value={value}>
      {children}
      <ScreenSourcePicker
        open={pickerOpen}
        onClose={() => session.closePicker()}
        onSelect={(sourceId) => void session.shareSource(sourceId)}
      />
      {invitation && invitation.discussion.id !== room?.id && (
        <InvitationToast
          invitation={invitation}
          onIgnore={() => session.dismissInvitation()}
          onJoin={() => void session.acceptInvitation()}
        />
      )}
      {room && activeModule !== 'discussion' && (
        <ReturnBar title={room.title} onReturn={() => onNavigate('discussion')} onLeave={() => void session.leave()} />
      )}
    </DiscussionContext.Provider>
  );
}
