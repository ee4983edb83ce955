// "搜索记录": full-text search in the open conversation's history, page by page.

import { Search, SearchX } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import { useChatSelector } from '../../messaging/store';
import { useAnimatedClose } from '../../kit';
import { formatListTime } from '../../theme/format';
import { SidePanel } from '../groupSettings/SidePanel';
import { fadePanelMask, PINNED_PANEL_CLASS } from '../groupSettings/sidePanelMotion';
import type { ChatSearchState } from './chatSearch';
import { highlightMatches } from './highlight';
import type { JumpToMessage } from './PinnedMessagesPanel';
import { panelText } from './pinnedRules';
import { useChatSearch } from './useChatSearch';

export interface ChatSearchPanelProps {
  convId: string;
  onJump?: JumpToMessage;
  onClose: () => void;
}

function moreLinkText(state: ChatSearchState): string {
  if (state.searching) return '加载中…';
  return state.failed ? '加载失败，点击重试' : '加载更多';
}

export function ChatSearchPanel({ convId, onJump, onClose }: ChatSearchPanelProps) {
  const { getUser } = useChatSelector((s) => ({ getUser: s.getUser }));
  const [input, setInput] = useState('');
  const query = input.trim();
  const search = useChatSearch(convId, query);
  const { close } = useAnimatedClose(onClose, (done) => fadePanelMask('pinned', done));
  const { results } = search;
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => inputRef.current?.focus(), []);

  return (
    <SidePanel
      title="搜索记录"
      ariaLabel="搜索聊天记录"
      className={PINNED_PANEL_CLASS}
      dimBackground={false}
      onClose={close}
    >
      <div className="msg-search-input-row">
        <Search size={16} />
        <input
          className="msg-search-input"
          placeholder="搜索聊天记录"
          ref={inputRef}
          value={input}
          onChange={(event) => setInput(event.target.value)}
        />
      </div>
      <div className="msg-pinned-body">
        {results === null ? (
          <div className="msg-pinned-empty">
            <Search size={32} />
            <span>{search.searching ? '搜索中…' : '输入关键词搜索聊天记录'}</span>
          </div>
        ) : results.length === 0 ? (
          <div className="msg-pinned-empty">
            <SearchX size={32} />
            <span>{search.failed ? '搜索失败，请稍后重试' : '未找到相关消息'}</span>
          </div>
        ) : (
          <>
            {results.map((message) => {
              const sender = getUser(message.senderId);
              return (
                <button
                  key={message.id}
                  type="button"
                  className="msg-search-item"
                  data-mid={message.id}
                  onClick={() => onJump?.(message.id, message.seq)}
                >
                  <Avatar
                    name={sender.name}
                    ownName={sender.realName}
                    color={sender.avatarColor}
                    size={32}
                    userId={message.senderId}
                  />
                  <span className="msg-pinned-main">
                    <span className="msg-pinned-meta">
                      <span className="kit-subline msg-pinned-name">{sender.name}</span>
                      <span className="msg-pinned-time">{formatListTime(message.createdAt)}</span>
                    </span>
                    <span className="msg-pinned-text">{highlightMatches(panelText(message.text), query)}</span>
                  </span>
                </button>
              );
            })}
            {search.hasMore && (
              <button type="button" className="kit-link-btn msg-search-more" onClick={search.loadMore}>
                {moreLinkText(search)}
              </button>
            )}
          </>
        )}
      </div>
    </SidePanel>
  );
}
