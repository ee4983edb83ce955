import { formatDuration } from '../../theme/format';

export interface RecordBarProps {
  elapsedSec: number;
  onCancel: () => void;
  onSend: () => void;
}

export function RecordBar({ elapsedSec, onCancel, onSend }: RecordBarProps) {
  return (
    <div className="msg-record-bar">
      <span className="msg-record-dot" />
      <span className="msg-record-time">{formatDuration(elapsedSec)}</span>
      <span className="msg-record-hint">正在录音，最长 5 分钟</span>
      <button type="button" className="btn-plain" onClick={onCancel}>
        取消
      </button>
      <button type="button" className="btn-primary" onClick={onSend}>
        发送
      </button>
    </div>
  );
}
