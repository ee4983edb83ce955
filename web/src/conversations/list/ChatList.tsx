import { ListFilter } from 'lucide-react';
import { useCallback, useMemo, useRef, useState } from 'react';
import { useChatSelector } from '../../messaging/store';
import { useBadgePulse } from '../../kit';
import { AddMenu } from './AddMenu';
import type { ChatListEntry } from './chatListEntry';
import { ChatRows } from './ChatRows';
import {
  listBadgeCounts,
  readPinnedCollapsed,
  splitPinned,
  unreadSum,
  writePinnedCollapsed,
} from './listRules';
import type { PinnedBody } from './listWindow';
import { PinnedSection } from './PinnedSection';
import { RowMenu, type RowMenuTarget } from './RowMenu';
import { useListWindow } from './useListWindow';

export interface ChatListProps {
  chats: readonly ChatListEntry[];
  activeId: string | null;
  drafts: Readonly<Record<string, string>>;
  onSelect: (id: string) => void;
}

const local = () => window.localStorage;

function rowIdOf(target: EventTarget | null): string | null {
  return target instanceof Element ? (target.closest<HTMLElement>('[data-chat-id]')?.dataset.chatId ?? null) : null;
}

/**
 * The messenger's left column: head, add menu, the pinned section and the other conversations.
 * Only the rows in and near the viewport are drawn, and the focused one.
 */
export function ChatList({ chats, activeId, drafts, onSelect }: ChatListProps) {
  const { ready } = useChatSelector((s) => ({ ready: s.ready }));
  const columnRef = useRef<HTMLElement>(null);
  const scrollerRef = useRef<HTMLDivElement>(null);
  const [collapsed, setCollapsed] = useState(() => readPinnedCollapsed(local));
  const [pinnedMoving, setPinnedMoving] = useState(false);
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const [menu, setMenu] = useState<RowMenuTarget | null>(null);

  const openRowMenu = useCallback((x: number, y: number, chat: ChatListEntry) => {
    setMenu({ x, y, id: chat.id, pinned: chat.pinned, muted: chat.muted });
  }, []);
  const closeRowMenu = useCallback(() => setMenu(null), []);

  const toggleCollapsed = () => {
    const next = !collapsed;
    setCollapsed(next);
    writePinnedCollapsed(local, next);
  };

  const badgeCounts = useMemo(() => listBadgeCounts(chats), [chats]);
  useBadgePulse(columnRef, badgeCounts, ready);

  const split = useMemo(() => splitPinned(chats), [chats]);
  const { pinned, others } = split;
  const pinnedBody: PinnedBody = pinnedMoving ? 'moving' : collapsed ? 'closed' : 'open';
  const drawn = useListWindow(scrollerRef, { pinnedCount: pinned.length, otherCount: others.length, pinnedBody }, split, activeId);
  const rows = { keptId: focusedId, activeId, drafts, onSelect, onCtxMenu: openRowMenu };

  return (
    <aside className="kit-sidebar msg-sidebar" ref={columnRef}>
      <div className="msg-sidebar-head">
        <span className="msg-sidebar-title">消息</span>
        <button type="button" className="icon-btn" title="消息筛选" aria-label="消息筛选">
          <ListFilter size={18} />
        </button>
        <AddMenu />
      </div>
      <div
        className="msg-chatlist"
        ref={scrollerRef}
        onFocus={(event) => setFocusedId(rowIdOf(event.target))}
        onBlur={(event) => {
          if (rowIdOf(event.relatedTarget) === null) setFocusedId(null);
        }}
      >
        {chats.length === 0 ? (
          // Until the list has loaded the main side says so; an empty list is known only then.
          ready && <div className="msg-list-empty">暂无会话</div>
        ) : (
          <>
            {pinned.length > 0 && (
              <PinnedSection
                count={pinned.length}
                unreadSum={unreadSum(pinned)}
                collapsed={collapsed}
                onToggle={toggleCollapsed}
                onMotion={setPinnedMoving}
              >
                <ChatRows chats={pinned} span={drawn.pinned} {...rows} />
              </PinnedSection>
            )}
            <ChatRows chats={others} span={drawn.others} {...rows} />
          </>
        )}
      </div>
      {menu && <RowMenu target={menu} onClose={closeRowMenu} />}
    </aside>
  );
}
