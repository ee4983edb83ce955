import { Copy, Forward, ListChecks, Pin, PinOff, Reply, SmilePlus, Star, Undo2 } from 'lucide-react';
import clsx from 'clsx';
import { memo, useState, type MouseEvent } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import { ContextMenu, type ContextMenuItem } from '../../kit';
import type { StartCall } from '../../calls';
import { serverNow } from '../../messaging';
import { MessageBody } from './MessageBody';
import { messageMenu, opensRowMenu, QUICK_REACTIONS, type MenuAction, type MenuItemKey } from './messageMenu';
import type { ChatEntity, MessageView } from './messageView';
import { ReactionChips } from './ReactionChips';
import { ReplyQuote } from './ReplyQuote';

export interface MessageRowActions {
  onRetry?: (id: string) => void;
  onTogglePin?: (id: string, pinnedNow: boolean) => void;
  onRecall?: (id: string) => void;
  onReply?: (id: string) => void;
  onForward?: (id: string) => void;
  onFavorite?: (id: string) => void;
  onQuoteClick?: (id: string) => void;
  onMultiSelect?: (id: string) => void;
  onToggleReaction?: (id: string, emoji: string, remove: boolean) => void;
  onAddSticker?: (id: string) => void;
}

export interface MessageRowProps extends MessageRowActions {
  message: MessageView;
  chat: ChatEntity;
  meId: string | null;
  startCall?: StartCall;
}

interface OpenMenu {
  x: number;
  y: number;
  items: MenuItemKey[];
  reactionHeader: boolean;
}

function givenActions(props: MessageRowActions): Set<MenuAction> {
  const given = new Set<MenuAction>();
  if (props.onReply) given.add('reply');
  if (props.onForward) given.add('forward');
  if (props.onFavorite) given.add('favorite');
  if (props.onAddSticker) given.add('addSticker');
  if (props.onMultiSelect) given.add('multiSelect');
  if (props.onTogglePin) given.add('togglePin');
  if (props.onRecall) given.add('recall');
  if (props.onToggleReaction) given.add('toggleReaction');
  return given;
}

function menuItem(key: MenuItemKey, message: MessageView, props: MessageRowActions): ContextMenuItem {
  const id = message.id;
  switch (key) {
    case 'reply':
      return { key, label: '回复', icon: Reply, onClick: () => props.onReply?.(id) };
    case 'forward':
      return { key, label: '转发', icon: Forward, onClick: () => props.onForward?.(id) };
    case 'favorite':
      return { key, label: '收藏', icon: Star, onClick: () => props.onFavorite?.(id) };
    case 'addSticker':
      return { key, label: '添加到表情', icon: SmilePlus, onClick: () => props.onAddSticker?.(id) };
    case 'multiSelect':
      return { key, label: '多选', icon: ListChecks, onClick: () => props.onMultiSelect?.(id) };
    case 'pin':
      return message.pinned
        ? { key, label: '取消置顶', icon: PinOff, onClick: () => props.onTogglePin?.(id, true) }
        : { key, label: '置顶消息', icon: Pin, onClick: () => props.onTogglePin?.(id, false) };
    case 'copy':
      return {
        key,
        label: '复制',
        icon: Copy,
        onClick: () => void navigator.clipboard?.writeText(message.text).catch(() => undefined),
      };
    case 'recall':
      return { key, label: '撤回', icon: Undo2, onClick: () => props.onRecall?.(id) };
  }
}

function recalledText(message: MessageView, mine: boolean): string {
  return mine ? '你撤回了一条消息' : `「${message.sender.name}」撤回了一条消息`;
}

function MessageRowView(props: MessageRowProps) {
  const { message, chat, meId, startCall } = props;
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const mine = meId !== null && message.senderId === meId;
  const divider = message.dateDivider ? <div className="msg-divider">{message.dateDivider}</div> : null;

  if (message.type === 'system') {
    return (
      <>
        {divider}
        <div className="msg-sys" data-mid={message.id}>
          {message.text}
        </div>
      </>
    );
  }
  if (message.recalled) {
    return (
      <>
        {divider}
        <div className="msg-sys" data-mid={message.id}>
          {recalledText(message, mine)}
        </div>
      </>
    );
  }

  const isGroup = chat.type === 'group';
  const reactionsAllowed = !!props.onToggleReaction && !message.pending && !message.failed && message.type !== 'call';
  const toggleReaction = (emoji: string, remove: boolean) => props.onToggleReaction?.(message.id, emoji, remove);

  const openMenu = (event: MouseEvent) => {
    const decided = messageMenu(
      {
        type: message.type,
        mine,
        pending: message.pending,
        failed: message.failed,
        pinned: message.pinned,
        createdAt: message.createdAt,
        imageUploadId: message.image?.uploadId,
      },
      { isGroup, actions: givenActions(props), openedAt: serverNow() },
    );
    if (!opensRowMenu(decided)) return;
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, ...decided });
  };

  const onCallBack =
    startCall && !message.pending && chat.type === 'p2p' && chat.peerId
      ? (kind: 'audio' | 'video') => startCall(chat.id, chat.peerId ?? '', kind)
      : undefined;

  const myEmojis = new Set(
    (message.reactions ?? []).filter((reaction) => meId !== null && reaction.userIds.includes(meId)).map((r) => r.emoji),
  );

  return (
    <>
      {divider}
      <div className={clsx('msg-row', mine && 'self')} data-mid={message.id} onContextMenu={openMenu}>
        <Avatar
          name={message.sender.name}
          ownName={message.sender.ownName}
          color={message.sender.color}
          size={36}
          userId={message.sender.userId}
          emoji={message.sender.glyph}
        />
        <div className="msg-col">
          {((isGroup && !mine) || message.pinned) && (
            <div className="msg-meta">
              {isGroup && !mine && <span className="msg-sender">{message.sender.name}</span>}
              {message.pinned && (
                <span className="msg-pin-badge" title="已置顶">
                  <Pin size={11} />
                </span>
              )}
            </div>
          )}
          {message.replyTo && message.type !== 'text' && (
            <ReplyQuote replyTo={message.replyTo} standalone onQuoteClick={props.onQuoteClick} />
          )}
          <div className="msg-content-line">
            {mine && message.failed && (
              <button type="button" className="msg-resend" onClick={() => props.onRetry?.(message.id)}>
                发送失败，重发
              </button>
            )}
            {mine && !message.failed && message.pending && <span className="msg-pending">发送中</span>}
            {mine && !message.failed && !message.pending && message.read && <span className="msg-read">已读</span>}
            <div className="msg-content-wrap" title={message.time}>
              <MessageBody message={message} self={mine} onCallBack={onCallBack} onQuoteClick={props.onQuoteClick} />
            </div>
          </div>
          {message.type !== 'call' && message.reactions && message.reactions.length > 0 && (
            <ReactionChips
              reactions={message.reactions}
              titles={message.reactionTitles}
              meId={meId}
              onToggle={reactionsAllowed ? toggleReaction : undefined}
            />
          )}
        </div>
      </div>
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          items={menu.items.map((key) => menuItem(key, message, props))}
          header={
            menu.reactionHeader ? (
              <div className="ctx-menu-emojis">
                {QUICK_REACTIONS.map((emoji) => {
                  const reacted = myEmojis.has(emoji);
                  return (
                    <button
                      key={emoji}
                      type="button"
                      className={clsx('ctx-menu-emoji', reacted && 'reacted')}
                      title={reacted ? '取消表态' : '表态'}
                      onClick={() => toggleReaction(emoji, reacted)}
                    >
                      {emoji}
                    </button>
                  );
                })}
              </div>
            ) : undefined
          }
          onClose={() => setMenu(null)}
        />
      )}
    </>
  );
}

/** Drawn again only when one of its properties changes. */
export const MessageRow = memo(MessageRowView);
