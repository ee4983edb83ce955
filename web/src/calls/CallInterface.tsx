import { useLayoutEffect, useRef } from 'react';
import { ErrorBoundary } from '../kit/ErrorBoundary';
import { HangupButton } from './CallButtons';
import { slideInFromRight } from './callMotion';
import type { CallView } from './callRules';
import type { CallSession } from './callSession';
import { AudioCallPanel } from './AudioCallPanel';
import { CallToastBox } from './CallToastBox';
import { IncomingCallOverlay } from './IncomingCallOverlay';
import { useMediaSlot } from './useMediaSlot';
import { VideoCallWindow } from './VideoCallWindow';

export interface CallInterfaceProps {
  view: CallView;
  session: CallSession;
}

/** The panel or window of a call that is ringing out or on; it slides in once per call, not per kind. */
function FloatingCall({ view, session }: CallInterfaceProps) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (ref.current) slideInFromRight(ref.current);
  }, []);
  const peer = view.peer!;
  return (
    <div ref={ref} className="call-float">
      <ErrorBoundary
        region="call"
        panelClassName="kit-popover err-panel-float"
        actions={<HangupButton onHangup={session.hangup} />}
      >
        {view.kind === 'video' ? (
          <VideoCallWindow view={view} peer={peer} session={session} />
        ) : (
          <AudioCallPanel view={view} peer={peer} session={session} />
        )}
      </ErrorBoundary>
    </div>
  );
}

/** Everything a call draws; the container takes no room in the layout. */
export function CallInterface({ view, session }: CallInterfaceProps) {
  const audioRef = useMediaSlot(session, 'audio');
  const floating = (view.phase === 'outgoing' || view.phase === 'active') && view.peer !== null;
  return (
    <div className="call-layer">
      <audio ref={audioRef} className="call-audio" autoPlay />
      {view.phase === 'incoming' && view.peer && (
        <ErrorBoundary
          region="call"
          panelClassName="call-float kit-popover err-panel-float"
          actions={<HangupButton onHangup={session.decline} />}
        >
          <IncomingCallOverlay peer={view.peer} kind={view.kind} onAccept={session.accept} onDecline={session.decline} />
        </ErrorBoundary>
      )}
      {floating && <FloatingCall view={view} session={session} />}
      {view.toast && <CallToastBox key={view.toast.seq} text={view.toast.text} />}
    </div>
  );
}
