import clsx from 'clsx';
import { Mic, MicOff, PhoneOff, Video, VideoOff, type LucideIcon } from 'lucide-react';

interface SwitchProps {
  on: boolean;
  onToggle: () => void;
}

/** A switch of the call bar: highlighted, with its other title and glyph, while on. */
function CallSwitch({ on, onToggle, title, Glyph }: SwitchProps & { title: string; Glyph: LucideIcon }) {
  return (
    <button type="button" className={clsx('call-btn', on && 'on')} title={title} aria-pressed={on} onClick={onToggle}>
      <Glyph size={16} />
    </button>
  );
}

export function MuteButton({ on, onToggle }: SwitchProps) {
  return <CallSwitch on={on} onToggle={onToggle} title={on ? '取消静音' : '静音'} Glyph={on ? MicOff : Mic} />;
}

export function CameraButton({ on, onToggle }: SwitchProps) {
  return <CallSwitch on={on} onToggle={onToggle} title={on ? '开启摄像头' : '关闭摄像头'} Glyph={on ? VideoOff : Video} />;
}

export function HangupButton({ onHangup }: { onHangup: () => void }) {
  return (
    <button type="button" className="call-btn call-btn-hangup" title="挂断" onClick={onHangup}>
      <PhoneOff size={16} />
    </button>
  );
}
