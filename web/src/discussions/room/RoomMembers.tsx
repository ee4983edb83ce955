import type { UserRef } from '../../messaging/api';
import type { DiscussionContextValue } from '../provider/useDiscussion';
import { ParticipantRow } from './ParticipantRow';
import { FALLBACK_TILE_COLOR } from './roomTiles';

export interface RoomMembersProps {
  me: { id: string; name: string; color: string };
  hostId: string;
  participants: readonly UserRef[];
  discussion: Pick<DiscussionContextValue, 'micOn' | 'hand' | 'peerStates' | 'unconnectedPeers' | 'muteParticipant'>;
}

/** The user first, then everyone else in room order; the host may ask a speaker to mute. */
export function RoomMembers({ me, hostId, participants, discussion }: RoomMembersProps) {
  const iHost = hostId === me.id;
  return (
    <div className="droom-members scroll-area">
      <ParticipantRow
        name={me.name}
        color={me.color}
        userId={me.id}
        micOn={discussion.micOn}
        hand={discussion.hand}
        isHost={iHost}
        self
        canMute={false}
        onMute={() => undefined}
      />
      {participants.map((peer) => {
        const state = discussion.peerStates.get(peer.id);
        return (
          <ParticipantRow
            key={peer.id}
            name={peer.name}
            color={peer.avatarColor || FALLBACK_TILE_COLOR}
            userId={peer.id}
            micOn={state?.micOn ?? false}
            hand={state?.hand ?? false}
            isHost={peer.id === hostId}
            self={false}
            canMute={iHost}
            unconnected={discussion.unconnectedPeers?.has(peer.id) ?? false}
            onMute={() => discussion.muteParticipant(peer.id)}
          />
        );
      })}
    </div>
  );
}
