import { LogOut, Users } from 'lucide-react';

export interface ReturnBarProps {
  title: string;
  onReturn: () => void;
  onLeave: () => void;
}

/** The way back to the room while another module is shown. */
export function ReturnBar({ title, onReturn, onLeave }: ReturnBarProps) {
  return (
    <div className="dsc-return-bar">
      <Users size={16} className="dsc-return-icon" aria-hidden />
      <button type="button" className="kit-bare-btn dsc-return-title ellipsis" title="返回讨论" onClick={onReturn}>
        {title}
      </button>
      <button type="button" className="icon-btn dsc-return-leave" title="离开" onClick={onLeave}>
        <LogOut size={16} />
      </button>
    </div>
  );
}
