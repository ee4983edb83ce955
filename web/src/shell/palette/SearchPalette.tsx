import { Search } from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useChatSelector } from '../../messaging/store';
import { useDismiss } from '../../kit';
import type { Navigate } from '../../navigation';
import { chooseRow, stepHighlight } from './chooseRow';
import { PaletteResults, type PaletteGroup } from './PaletteResults';
import { matchLocal, messageRows, type PaletteRow } from './rows';
import { useMessageSearch } from './useMessageSearch';

export interface SearchPaletteProps {
  open: boolean;
  onClose: () => void;
  onNavigate: Navigate;
}

export function SearchPalette({ open, onClose, onNavigate }: SearchPaletteProps) {
  if (!open) return null;
  // Mounted afresh on each opening: an empty query and the first row highlighted.
  return createPortal(<PalettePanel onClose={onClose} onNavigate={onNavigate} />, document.body);
}

function PalettePanel({ onClose, onNavigate }: Omit<SearchPaletteProps, 'open'>) {
  const store = useChatSelector((s) => ({
    conversations: s.conversations,
    friends: s.friends,
    getUser: s.getUser,
    selectConversation: s.selectConversation,
    jumpToMessage: s.jumpToMessage,
    openConversationWith: s.openConversationWith,
  }));
  const { conversations, friends, getUser } = store;
  const [query, setQuery] = useState('');
  const [highlight, setHighlight] = useState(0);
  const panelRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  useDismiss(panelRef, onClose);

  useEffect(() => {
    const timer = window.setTimeout(() => inputRef.current?.focus(), 0);
    return () => window.clearTimeout(timer);
  }, []);

  const local = useMemo(() => matchLocal(query, conversations, friends, getUser), [query, conversations, friends, getUser]);
  const { messages, searching } = useMessageSearch(query);
  const found = useMemo(() => messageRows(messages, conversations, getUser), [messages, conversations, getUser]);
  const groups: PaletteGroup[] = [
    { label: '会话', rows: local.conversations },
    { label: '联系人', rows: local.contacts },
    { label: '消息', rows: found },
  ];
  const rows = groups.flatMap((group) => group.rows);
  const index = Math.min(highlight, Math.max(0, rows.length - 1));

  const choose = (row: PaletteRow) =>
    chooseRow(row, {
      navigate: onNavigate,
      selectConversation: store.selectConversation,
      jumpToMessage: store.jumpToMessage,
      openConversationWith: store.openConversationWith,
      close: onClose,
    });

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setHighlight(stepHighlight(index, event.key === 'ArrowDown' ? 1 : -1, rows.length));
    } else if (event.key === 'Enter') {
      // While an input method composes, Enter commits its text, not a row.
      if (event.nativeEvent.isComposing || event.keyCode === 229) return;
      event.preventDefault();
      const row = rows[index];
      if (row) choose(row);
    }
  };

  return (
    <div className="sp-overlay">
      <div ref={panelRef} className="sp-panel" role="dialog" aria-modal="true" aria-label="搜索">
        <div className="sp-input-row">
          <Search size={18} aria-hidden="true" />
          <input
            ref={inputRef}
            className="kit-input sp-input"
            placeholder="搜索会话、联系人、消息"
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setHighlight(0);
            }}
            onKeyDown={onKeyDown}
          />
          <kbd className="sp-key">Esc</kbd>
        </div>
        {query.trim() !== '' && (
          <PaletteResults
            groups={groups}
            searching={searching}
            highlight={index}
            onHighlight={setHighlight}
            onChoose={choose}
          />
        )}
      </div>
    </div>
  );
}
