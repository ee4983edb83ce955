import clsx from 'clsx';
import { Avatar } from '../account/avatar/Avatar';
import { formatDuration } from '../theme/format';
import type { CallPanelProps } from './AudioCallPanel';
import { CameraButton, HangupButton, MuteButton } from './CallButtons';
import { useMediaSlot } from './useMediaSlot';

export function VideoCallWindow({ view, peer, session }: CallPanelProps) {
  const remoteRef = useMediaSlot(session, 'remoteVideo');
  const localRef = useMediaSlot(session, 'localVideo');
  const active = view.phase === 'active';
  return (
    <div className="kit-popover call-video" role="group" aria-label="视频通话">
      <div className="call-video-stage">
        {/* The sound plays from the call's one audio element. */}
        <video ref={remoteRef} className="call-video-remote" autoPlay playsInline muted />
        {!active && (
          <div className="call-video-waiting">
            <Avatar name={peer.name} ownName={peer.realName} color={peer.avatarColor} size={56} userId={peer.id} />
            <span>呼叫中…</span>
          </div>
        )}
        <video
          ref={localRef}
          className={clsx('call-video-local', view.cameraOff && 'off')}
          autoPlay
          playsInline
          muted
        />
      </div>
      <div className="call-video-bar">
        <span className="call-video-name">{peer.name}</span>
        {active && <span className="call-video-time">{formatDuration(view.elapsed)}</span>}
        <div className="call-panel-actions">
          {active && <MuteButton on={view.muted} onToggle={session.toggleMute} />}
          {active && <CameraButton on={view.cameraOff} onToggle={session.toggleCamera} />}
          <HangupButton onHangup={session.hangup} />
        </div>
      </div>
    </div>
  );
}
