import { DiscussionLobby } from './lobby/DiscussionLobby';
import { useDiscussion } from './provider/useDiscussion';
import { RoomView } from './room/RoomView';

export interface DiscussionModuleProps {
  /** The module is the one the shell shows. */
  active: boolean;
}

/** The room while the user is in one, else the lobby. */
export function DiscussionModule({ active }: DiscussionModuleProps) {
  const { room } = useDiscussion();
  return room ? <RoomView /> : <DiscussionLobby active={active} />;
}
