import clsx from 'clsx';
import { useCallback, useState } from 'react';
import { useChatSelector } from '../../messaging/store';
import { useDiscussion } from '../provider/useDiscussion';
import { InviteToDiscussionDialog } from './InviteToDiscussionDialog';
import { readPipPosition, storePipPosition, type PipPosition } from './pipPosition';
import { RoomChat } from './RoomChat';
import { RoomControls } from './RoomControls';
import { RoomHeader } from './RoomHeader';
import { RoomMembers } from './RoomMembers';
import { senderName } from './roomRules';
import { RoomStage } from './RoomStage';
import { buildRoomTiles } from './roomTiles';

type SideTab = 'members' | 'chat';

/** The room the user is in: its people, its controls and its chat. */
export function RoomView() {
  const discussion = useDiscussion();
  const { meId, getUser } = useChatSelector((s) => ({ meId: s.meId, getUser: s.getUser }));
  const [clickedKey, setClickedKey] = useState<string | null>(null);
  const [pipPos, setPipPos] = useState<PipPosition>(() => readPipPosition());
  const [tab, setTab] = useState<SideTab>('chat');
  const [inviting, setInviting] = useState(false);

  const onDragPip = useCallback((position: PipPosition) => {
    setPipPos(position);
    storePipPosition(position);
  }, []);

  const { room, participants } = discussion;
  if (!room) return null;

  const myView = getUser(meId ?? '');
  const me = { id: meId ?? '', name: myView.name, color: myView.avatarColor };
  const isHost = room.hostId === me.id;
  const tiles = buildRoomTiles({ ...discussion, me, hostId: room.hostId });
  const nameOf = (senderId: string) =>
    senderName(senderId, { meId, myName: me.name, participants, nameOf: (id) => getUser(id).name });

  return (
    <div className="droom-root">
      <div className="droom-main">
        <RoomHeader
          room={room}
          participantCount={participants.length}
          isHost={isHost}
          onLeave={() => void discussion.leave()}
          onEnd={() => void discussion.endRoom()}
        />
        <RoomStage tiles={tiles} clickedKey={clickedKey} onPick={setClickedKey} pipPos={pipPos} onDragPip={onDragPip} />
        <RoomControls {...discussion} onInvite={() => setInviting(true)} />
      </div>
      <aside className="droom-side">
        <div className="droom-tabs" role="tablist">
          <button
            type="button"
            role="tab"
            aria-selected={tab === 'members'}
            className={clsx('droom-tab', tab === 'members' && 'is-active')}
            onClick={() => setTab('members')}
          >
            成员（{participants.length + 1}）
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={tab === 'chat'}
            className={clsx('droom-tab', tab === 'chat' && 'is-active')}
            onClick={() => setTab('chat')}
          >
            聊天
          </button>
        </div>
        {tab === 'members' && <RoomMembers me={me} hostId={room.hostId} participants={participants} discussion={discussion} />}
        <RoomChat
          messages={discussion.messages}
          shown={tab === 'chat'}
          meId={meId}
          nameOf={nameOf}
          onSend={discussion.sendMessage}
        />
      </aside>
      <InviteToDiscussionDialog open={inviting} onClose={() => setInviting(false)} />
    </div>
  );
}
