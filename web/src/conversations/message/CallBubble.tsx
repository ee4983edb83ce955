import { Phone, Video } from 'lucide-react';
import clsx from 'clsx';
import type { MessageCall } from '../../messaging';
import { callKindName, callRecordText } from './callText';

export interface CallBubbleProps {
  call: MessageCall;
  self: boolean;
  /** Present when calling back is possible. */
  onCallBack?: (kind: MessageCall['kind']) => void;
}

export function CallBubble({ call, self, onCallBack }: CallBubbleProps) {
  const video = call.kind === 'video';
  const Glyph = video ? Video : Phone;
  const callBack = onCallBack ? () => onCallBack(video ? 'video' : 'audio') : undefined;
  return (
    <div
      className={clsx('msg-bubble', self ? 'self' : 'other', 'msg-call', callBack && 'callable')}
      title={callBack ? (video ? '视频回拨' : '回拨') : callKindName(call.kind)}
      role={callBack ? 'button' : undefined}
      onClick={callBack}
    >
      <Glyph size={15} />
      <span>{callRecordText(call)}</span>
    </div>
  );
}
