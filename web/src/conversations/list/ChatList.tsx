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
import { PinnedSection } from './PinnedSection';
import { RowMenu, type RowMenuTarget } from './RowMenu';

export interface ChatListProps {
  chats: readonly ChatListEntry[];
  activeId: string | null;
  drafts: Readonly<Record<string, string>>;
  onSelect: (id: string) => void;
}

const local = () => window.localStorage;

/** The messenger's left column: head, add menu, the pinned section and the other conversations. */
export function ChatList({ chats, activeId, drafts, onSelect }: ChatListProps) {
  const { ready } = useChatSelector((s) => ({ ready: s.ready }));
  const columnRef = useRef<HTMLElement>(null);
  const [collapsed, setCollapsed] = useState(() => readPinnedCollapsed(local));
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

  const { pinned, others } = useMemo(() => splitPinned(chats), [chats]);
  const rows = { activeId, drafts, onSelect, onCtxMenu: openRowMenu };

  return (
    <aside className="kit-sidebar msg-sidebar" ref={columnRef}>
      <div className="msg-sidebar-head">
        <span className="msg-sidebar-title">消息</span>
        <button type="button" className="icon-btn" title="消息筛选" aria-label="消息筛选">
          <ListFilter size={18} />
        </button>
        <AddMenu />
      </div>
      <div className="msg-chatlist">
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
              >
                <ChatRows chats={pinned} {...rows} />
              </PinnedSection>
            )}
            <ChatRows chats={others} {...rows} />
          </>
        )}
      </div>
      {menu && <RowMenu target={menu} onClose={closeRowMenu} />}
    </aside>
  );
}
