import clsx from 'clsx';
import { Users } from 'lucide-react';
import type { MouseEvent } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import type { Conversation } from '../../messaging/api';
import { formatListTime, groupGlyph } from '../../theme/format';

export const NEUTRAL_GROUP_COLOR = 'var(--avatar-neutral)';

export interface GroupChatsTableProps {
  chats: readonly Conversation[];
  meId: string | null;
  /** The conversation group shown, or null for all group chats. */
  groupName: string | null;
  menuConvId: string | null;
  onSendMessage: (convId: string) => void;
  onCtxMenu: (event: MouseEvent, convId: string) => void;
  onCreateGroup: () => void;
}

export function GroupChatAvatar({ chat, size }: { chat: Pick<Conversation, 'name' | 'avatarColor' | 'avatarUrl'>; size: number }) {
  return (
    <Avatar
      name={chat.name}
      color={chat.avatarColor || NEUTRAL_GROUP_COLOR}
      emoji={groupGlyph(chat.name)}
      imageUrl={chat.avatarUrl ?? undefined}
      size={size}
    />
  );
}

export function GroupChatsTable({
  chats,
  meId,
  groupName,
  menuConvId,
  onSendMessage,
  onCtxMenu,
  onCreateGroup,
}: GroupChatsTableProps) {
  if (chats.length === 0) {
    return (
      <div className="kit-empty ct-empty">
        <Users size={40} className="ct-empty-icon" />
        {groupName === null ? (
          <>
            <div>还没有群聊，创建一个吧</div>
            <button type="button" className="btn-primary" onClick={onCreateGroup}>
              创建群聊
            </button>
          </>
        ) : (
          <div>该分组暂无群聊，右键群聊可归入分组</div>
        )}
      </div>
    );
  }
  return (
    <div className="ct-table-scroll">
      <div className="ct-table ct-chats-table" role="table">
        <div className="ct-table-head" role="row">
          <span role="columnheader">{groupName === null ? '群聊' : `「${groupName}」的群聊`}</span>
          <span role="columnheader">成员</span>
          <span role="columnheader">最近活跃</span>
          <span role="columnheader" aria-label="操作" />
        </div>
        {chats.map((chat) => (
          <div
            key={chat.id}
            role="row"
            data-chat-id={chat.id}
            className={clsx('ct-table-row ct-chat-row', menuConvId === chat.id && 'is-selected')}
            onContextMenu={(event) => {
              event.preventDefault();
              onCtxMenu(event, chat.id);
            }}
          >
            <span role="cell" className="ct-person">
              <GroupChatAvatar chat={chat} size={36} />
              <span className="ct-person-name">{chat.name}</span>
              {meId !== null && chat.ownerId === meId ? <span className="kit-tag ct-tag">群主</span> : null}
            </span>
            <span role="cell">{chat.memberCount ?? 0} 人</span>
            <span role="cell">{chat.lastMessage ? formatListTime(chat.lastMessage.at) : '暂无消息'}</span>
            <span role="cell">
              <button type="button" className="btn-plain ct-row-btn" onClick={() => onSendMessage(chat.id)}>
                发消息
              </button>
            </span>
          </div>
        ))}
      </div>
    </div>
  );
}
