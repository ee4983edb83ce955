import { ErrorBoundary } from '../kit/ErrorBoundary';
import { DiscussionLobby } from './lobby/DiscussionLobby';
import { useDiscussion } from './provider/useDiscussion';
import { RoomView } from './room/RoomView';

export interface DiscussionModuleProps {
  /** The module is the one the shell shows. */
  active: boolean;
}

/** The room while the user is in one, else the lobby. */
export function DiscussionModule({ active }: DiscussionModuleProps) {
  const { room, leave } = useDiscussion();
  if (!room) return <DiscussionLobby active={active} />;
  // A room that cannot be drawn must still let the user out of it.
  return (
    <ErrorBoundary
      region="discussion-room"
      resetKey={room.id}
      actions={
        <button type="button" className="btn-plain" onClick={() => void leave()}>
          离开
        </button>
      }
    >
      <RoomView />
    </ErrorBoundary>
  );
}
