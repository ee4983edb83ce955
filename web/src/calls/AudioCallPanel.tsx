import { Avatar } from '../account/avatar/Avatar';
import { formatDuration } from '../theme/format';
import { HangupButton, MuteButton } from './CallButtons';
import type { CallPeer, CallView } from './callRules';
import type { CallSession } from './callSession';

export interface CallPanelProps {
  view: CallView;
  peer: CallPeer;
  session: CallSession;
}

export function AudioCallPanel({ view, peer, session }: CallPanelProps) {
  const active = view.phase === 'active';
  return (
    <div className="call-panel" role="group" aria-label="语音通话">
      <Avatar name={peer.name} ownName={peer.realName} color={peer.avatarColor} size={36} userId={peer.id} />
      <div className="call-panel-text">
        <div className="call-panel-name">{peer.name}</div>
        <div className="call-panel-status">{active ? `通话中 ${formatDuration(view.elapsed)}` : '呼叫中…'}</div>
      </div>
      <div className="call-panel-actions">
        {active && <MuteButton on={view.muted} onToggle={session.toggleMute} />}
        <HangupButton onHangup={session.hangup} />
      </div>
    </div>
  );
}
