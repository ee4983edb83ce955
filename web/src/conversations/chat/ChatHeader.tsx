import { Phone, Pin, ScreenShare, Search, Settings, Video } from 'lucide-react';
import clsx from 'clsx';
import type { ReactNode } from 'react';
import type { User } from '../../messaging';
import type { ChatEntity } from '../message/messageView';
import type { ChatPanel } from './ChatSidePanel';
import type { StartCall } from '../../calls';
import { headerSubtitle } from './windowRules';

const CALL_BUTTONS = [
  { kind: 'audio', title: '语音通话', Glyph: Phone },
  { kind: 'video', title: '视频通话', Glyph: Video },
] as const;

export interface ChatHeaderProps {
  chat: ChatEntity & { memberCount?: number };
  peer?: User | null;
  peerTyping: boolean;
  sendBlocked: boolean;
  settingsBadge: number;
  openPanel: ChatPanel | null;
  onTogglePanel: (panel: ChatPanel) => void;
  /** Opens a panel, or leaves it open. */
  onOpenPanel: (panel: ChatPanel) => void;
  onOpenProfile: (userId: string) => void;
  startCall?: StartCall;
}

export function ChatHeader(props: ChatHeaderProps) {
  const { chat, openPanel, onTogglePanel, onOpenPanel, startCall } = props;
  const isGroup = chat.type === 'group';
  const subtitle = headerSubtitle({ peerTyping: props.peerTyping, type: chat.type, peer: props.peer });
  const peerId = chat.peerId;
  const tool = (panel: ChatPanel, title: string, glyph: ReactNode, extra?: ReactNode) => (
    <button
      type="button"
      className={clsx('icon-btn', openPanel === panel && 'active')}
      title={title}
      aria-pressed={openPanel === panel}
      onClick={() => onTogglePanel(panel)}
    >
      {glyph}
      {extra}
    </button>
  );
  return (
    <div className="msg-win-head">
      <div className="msg-win-titles">
        <div className="msg-win-name-row">
          <button
            type="button"
            className="kit-bare-btn msg-win-name-btn"
            title={isGroup ? '群聊设置' : '查看资料'}
            onClick={() => {
              if (isGroup) onOpenPanel('settings');
              else if (peerId) props.onOpenProfile(peerId);
            }}
          >
            <span className="msg-win-name">{chat.name}</span>
            {isGroup && chat.memberCount !== undefined && (
              <span className="msg-win-count">{`（${chat.memberCount}）`}</span>
            )}
          </button>
        </div>
        {subtitle !== '' && <div className="msg-win-sub">{subtitle}</div>}
      </div>
      <div className="msg-win-actions">
        {!isGroup && peerId && !props.sendBlocked && startCall && (
          <>
            {CALL_BUTTONS.map(({ kind, title, Glyph }) => (
              <button
                key={kind}
                type="button"
                className="icon-btn"
                title={title}
                onClick={() => startCall(chat.id, peerId, kind)}
              >
                <Glyph size={18} />
              </button>
            ))}
          </>
        )}
        <button type="button" className="icon-btn" title="共享屏幕">
          <ScreenShare size={18} />
        </button>
        {tool('search', '搜索记录', <Search size={18} />)}
        {isGroup && tool('pinned', '置顶', <Pin size={18} />)}
        {tool(
          'settings',
          '设置',
          <Settings size={18} />,
          props.settingsBadge > 0 ? <span className="msg-win-dot" /> : null,
        )}
      </div>
    </div>
  );
}
