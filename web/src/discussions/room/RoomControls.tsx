import clsx from 'clsx';
import { Hand, Mic, MicOff, MonitorUp, UserPlus, Video, VideoOff, type LucideIcon } from 'lucide-react';
import type { DiscussionContextValue } from '../provider/useDiscussion';

export type RoomControlsProps = Pick<
  DiscussionContextValue,
  'micOn' | 'camOn' | 'screenOn' | 'camAllowed' | 'hand' | 'toggleMic' | 'toggleCamera' | 'toggleScreen' | 'toggleHand'
> & { onInvite: () => void };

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
      className={clsx('droom-control', active && 'is-active')}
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

/** Microphone, camera, screen, hand and invitation. */
export function RoomControls(props: RoomControlsProps) {
  const { micOn, camOn, screenOn, camAllowed, hand } = props;
  const screenText = screenOn ? '停止共享' : '共享屏幕';
  const handText = hand ? '放下手' : '举手';
  return (
    <div className="droom-controls">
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
