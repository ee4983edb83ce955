import clsx from 'clsx';
import { Mic, MicOff, PhoneOff, Video, VideoOff } from 'lucide-react';

export function MuteButton({ muted, onToggle }: { muted: boolean; onToggle: () => void }) {
  return (
    <button
      type="button"
      className={clsx('call-btn', muted && 'on')}
      title={muted ? '取消静音' : '静音'}
      aria-pressed={muted}
      onClick={onToggle}
    >
      {muted ? <MicOff size={16} /> : <Mic size={16} />}
    </button>
  );
}

export function CameraButton({ cameraOff, onToggle }: { cameraOff: boolean; onToggle: () => void }) {
  return (
    <button
      type="button"
      className={clsx('call-btn', cameraOff && 'on')}
      title={cameraOff ? '开启摄像头' : '关闭摄像头'}
      aria-pressed={cameraOff}
      onClick={onToggle}
    >
      {cameraOff ? <VideoOff size={16} /> : <Video size={16} />}
    </button>
  );
}

export function HangupButton({ onHangup }: { onHangup: () => void }) {
  return (
    <button type="button" className="call-btn call-btn-hangup" title="挂断" onClick={onHangup}>
      <PhoneOff size={16} />
    </button>
  );
}
