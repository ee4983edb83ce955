// "置顶消息": a group's pinned messages, each a way back to its place in the timeline.

import { Pin, PinOff } from 'lucide-react';
import { useEffect, useState, type KeyboardEvent } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import { resolveMediaUrl, type Message } from '../../messaging';
import { useChatSelector, type UserView } from '../../messaging/store';
import { useAnimatedClose } from '../../kit';
import { formatListTime } from '../../theme/format';
import { SidePanel } from '../groupSettings/SidePanel';
import { fadePanelMask, PINNED_PANEL_CLASS } from '../groupSettings/sidePanelMotion';
import { useLiveFlag } from '../groupSettings/useLiveFlag';
import { panelText, pinnedThumb, pinnedTitle, senderPhotoId } from './pinnedRules';

export type JumpToMessage = (messageId: string, seq: number) => void;

export interface PinnedMessagesPanelProps {
  convId: string;
  onJump?: JumpToMessage;
  onClose: () => void;
}

export function PinnedMessagesPanel({ convId, onJump, onClose }: PinnedMessagesPanelProps) {
  const { pins, getUser, loadPins, unpinMessage } = useChatSelector((s) => ({ pins: s.pins, getUser: s.getUser, loadPins: s.loadPins, unpinMessage: s.unpinMessage }));
  const live = useLiveFlag();
  const [failedFor, setFailedFor] = useState<string | null>(null);
  const { close } = useAnimatedClose(onClose, (done) => fadePanelMask('pinned', done));
  const list = pins[convId];

  useEffect(() => {
    setFailedFor(null);
    loadPins(convId).catch(() => {
      if (live.current) setFailedFor(convId);
    });
  }, [convId, loadPins, live]);

  const jump = onJump
    ? (message: Message) => {
        onJump(message.id, message.seq);
        close();
      }
    : undefined;

  return (
    <SidePanel title={pinnedTitle(list?.length ?? 0)} ariaLabel="置顶消息" className={PINNED_PANEL_CLASS} onClose={close}>
      <div className="msg-pinned-body">
        {list === undefined ? (
          <div className="msg-pinned-empty">{failedFor === convId ? '置顶消息加载失败' : '加载中…'}</div>
        ) : list.length === 0 ? (
          <div className="msg-pinned-empty">
            <Pin size={32} />
            <span>暂无置顶消息</span>
            <span className="msg-pinned-empty-sub">右键消息，选择置顶，重要内容不再被刷走</span>
          </div>
        ) : (
          list.map((message) => (
            <PinnedItem
              key={message.id}
              message={message}
              sender={getUser(message.senderId)}
              onJump={jump}
              onUnpin={() => unpinMessage(convId, message.id).catch(() => undefined)}
            />
          ))
        )}
      </div>
    </SidePanel>
  );
}

interface PinnedItemProps {
  message: Message;
  sender: UserView;
  onJump?: (message: Message) => void;
  onUnpin: () => void;
}

function PinnedItem({ message, sender, onJump, onUnpin }: PinnedItemProps) {
  const thumb = pinnedThumb(message);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // Only the item itself: Enter on its unpin button must not jump.
    if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
    event.preventDefault();
    onJump?.(message);
  };
  const asButton = onJump !== undefined;
  return (
    <div
      className="msg-pinned-item"
      data-mid={message.id}
      role={asButton ? 'button' : undefined}
      tabIndex={asButton ? 0 : undefined}
      onClick={asButton ? () => onJump(message) : undefined}
      onKeyDown={asButton ? onKeyDown : undefined}
    >
      <Avatar
        name={sender.name}
        ownName={sender.realName}
        color={sender.avatarColor}
        size={32}
        userId={senderPhotoId(message.senderId)}
      />
      <div className="msg-pinned-main">
        <div className="msg-pinned-meta">
          <span className="kit-subline msg-pinned-name">{sender.name}</span>
          <span className="msg-pinned-time">{formatListTime(message.createdAt)}</span>
        </div>
        {thumb ? (
          <img
            className="msg-pinned-thumb"
            src={resolveMediaUrl(thumb.url)}
            alt={panelText(message.text)}
            draggable={false}
            style={thumb.size ?? undefined}
          />
        ) : (
          <div className="msg-pinned-text">{panelText(message.text)}</div>
        )}
      </div>
      <button
        type="button"
        className="msg-pinned-unpin"
        title="取消置顶"
        aria-label="取消置顶"
        onClick={(event) => {
          event.stopPropagation();
          onUnpin();
        }}
      >
        <PinOff size={14} />
      </button>
    </div>
  );
}
