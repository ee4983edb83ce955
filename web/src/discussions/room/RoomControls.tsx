import clsx from 'clsx';
import { useEffect, useState } from 'react';
import { Hand, Mic, MicOff, MonitorUp, UserPlus, Video, VideoOff, type LucideIcon } from 'lucide-react';
import type { DiscussionContextValue } from '../provider/useDiscussion';

export type RoomControlsProps = Pick<
  DiscussionContextValue,
  | 'micOn'
  | 'camOn'
  | 'screenOn'
  | 'camAllowed'
  | 'hand'
  | 'notice'
  | 'toggleMic'
  | 'toggleCamera'
  | 'toggleScreen'
  | 'toggleHand'
> & { onInvite: () => void };

/** How long the reason of a failed microphone, camera or share stays in view. */
export const NOTICE_MS = 4000;

interface ControlProps {
  icon: LucideIcon;
  label: string;
  title: string;
  active?: boolean;
  disabled?: boolean;
  onClick: () => void;
}

function Control({ icon: Icon, label, title, active = false, disabled = false, onClick }: ControlProps) {
  return (
    <button
      type="button"
      className={clsx('kit-plain-btn droom-control', active && 'is-active')}
      title={title}
      aria-pressed={active}
      disabled={disabled}
      onClick={onClick}
    >
      <span className="droom-control-icon">
        <Icon size={20} aria-hidden />
      </span>
      <span className="droom-control-label">{label}</span>
    </button>
  );
}

function cameraTitle(camOn: boolean, camAllowed: boolean): string {
  if (camOn) return '关闭摄像头';
  return camAllowed ? '打开摄像头' : '5 人及以上讨论仅支持语音与屏幕共享';
}

/** The latest failure's reason, for NOTICE_MS after it came. */
function useShownNotice(notice: RoomControlsProps['notice']): string | null {
  const [expiredSeq, setExpiredSeq] = useState(0);
  const seq = notice?.seq ?? 0;
  useEffect(() => {
    if (seq === 0) return undefined;
    const timer = window.setTimeout(() => setExpiredSeq(seq), NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [seq]);
  return notice && notice.seq !== expiredSeq ? notice.text : null;
}

/** Microphone, camera, screen, hand and invitation. */
export function RoomControls(props: RoomControlsProps) {
  const { micOn, camOn, screenOn, camAllowed, hand } = props;
  const screenText = screenOn ? '停止共享' : '共享屏幕';
  const handText = hand ? '放下手' : '举手';
  const notice = useShownNotice(props.notice);
  return (
    <div className="droom-controls">
      {notice !== null && (
        <div className="droom-notice" role="alert">
          {notice}
        </div>
      )}
      <Control
        icon={micOn ? Mic : MicOff}
        label="麦克风"
        title={micOn ? '关闭麦克风' : '打开麦克风'}
        active={micOn}
        onClick={() => void props.toggleMic()}
      />
      <Control
        icon={camOn ? Video : VideoOff}
        label="摄像头"
        title={cameraTitle(camOn, camAllowed)}
        active={camOn}
        disabled={!camOn && !camAllowed}
        onClick={() => void props.toggleCamera()}
      />
      <Control
        icon={MonitorUp}
        label={screenText}
        title={screenText}
        active={screenOn}
        onClick={() => void props.toggleScreen()}
      />
      <Control icon={Hand} label={handText} title={handText} active={hand} onClick={props.toggleHand} />
      <Control icon={UserPlus} label="邀请" title="邀请好友" onClick={props.onInvite} />
    </div>
  );
}
