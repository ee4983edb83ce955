import { Hand, Mic, MicOff } from 'lucide-react';
import { Avatar } from '../../account/avatar/Avatar';
import { UNCONNECTED_TEXT } from './roomTiles';

export interface ParticipantRowProps {
  name: string;
  color: string;
  userId: string;
  micOn: boolean;
  hand: boolean;
  isHost: boolean;
  self: boolean;
  /** The viewer hosts the room and may ask this member to mute. */
  canMute: boolean;
  /** The connection to this member did not come up. */
  unconnected?: boolean;
  onMute: () => void;
}

/** One person of the member list. */
export function ParticipantRow({ name, color, userId, micOn, hand, isHost, self, canMute, unconnected, onMute }: ParticipantRowProps) {
  return (
    <div className="droom-member" data-member={userId}>
      <Avatar name={name} color={color} userId={userId} size={34} />
      <span className="droom-member-name">
        {name}
        {self && '（我）'}
      </span>
      {isHost && <span className="droom-tag is-host">主持</span>}
      {unconnected && <span className="droom-member-unconnected">{UNCONNECTED_TEXT}</span>}
      {hand && (
        <span className="droom-member-hand" title="举手">
          <Hand size={15} aria-hidden />
        </span>
      )}
      <span className={micOn ? 'droom-member-mic' : 'droom-member-mic is-off'} title={micOn ? '麦克风已开' : '麦克风已关'}>
        {micOn ? <Mic size={15} aria-hidden /> : <MicOff size={15} aria-hidden />}
      </span>
      {canMute && micOn && (
        <button type="button" className="btn-plain droom-mute" title="请他静音" onClick={onMute}>
          静音
        </button>
      )}
    </div>
  );
}
