import { Phone, PhoneOff } from 'lucide-react';
import { useLayoutEffect, useRef } from 'react';
import { Avatar } from '../account/avatar/Avatar';
import type { CallKind } from '../messaging/api';
import { fadeIn, popIn } from '../theme/motion';
import type { CallPeer } from './callRules';

export interface IncomingCallOverlayProps {
  peer: CallPeer;
  kind: CallKind;
  onAccept: () => void;
  onDecline: () => void;
}

export function IncomingCallOverlay({ peer, kind, onAccept, onDecline }: IncomingCallOverlayProps) {
  const overlayRef = useRef<HTMLDivElement>(null);
  const cardRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (overlayRef.current) fadeIn(overlayRef.current);
    if (cardRef.current) popIn(cardRef.current);
  }, []);

  return (
    <div ref={overlayRef} className="call-incoming">
      <div ref={cardRef} className="call-incoming-card" role="dialog" aria-label={`${peer.name}的来电`}>
        <span className="call-incoming-avatar">
          <Avatar name={peer.name} ownName={peer.realName} color={peer.avatarColor} size={64} userId={peer.id} />
        </span>
        <div className="call-incoming-name">{peer.name}</div>
        <div className="call-incoming-line">{kind === 'video' ? '邀请你视频通话' : '邀请你语音通话'}</div>
        <div className="call-incoming-actions">
          <button type="button" className="call-round call-round-decline" title="拒绝" onClick={onDecline}>
            <PhoneOff size={20} />
          </button>
          <button type="button" className="call-round call-round-accept" title="接听" onClick={onAccept}>
            <Phone size={20} />
          </button>
        </div>
      </div>
    </div>
  );
}
