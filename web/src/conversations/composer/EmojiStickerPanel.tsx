import clsx from 'clsx';
import { useRef, useState, type Ref, type RefObject } from 'react';
import type { Sticker } from '../../messaging/api';
import { useDismiss } from '../../kit';
import { EMOJI_GROUPS } from './emoji';
import { StickerGrid } from './StickerGrid';
import { useStickers } from './useStickers';

export interface EmojiStickerPanelProps {
  onPick: (emoji: string) => void;
  /** Without it the panel shows only the emoji, with no tabs. */
  onPickSticker?: (sticker: Sticker) => void;
  onStickerError?: (text: string) => void;
  onClose: () => void;
  /** The button that toggles the panel: a press on it is not a press outside. */
  anchorRef: RefObject<Element | null>;
  ref?: Ref<HTMLDivElement>;
}

type PanelTab = 'emoji' | 'sticker';

export function EmojiStickerPanel({ onPick, onPickSticker, onStickerError, onClose, anchorRef, ref }: EmojiStickerPanelProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const [tab, setTab] = useState<PanelTab>('emoji');
  const [menuOpen, setMenuOpen] = useState(false);
  const stickerTab = tab === 'sticker' && onPickSticker !== undefined;
  const stickers = useStickers(stickerTab, onStickerError);

  useDismiss([panelRef, anchorRef], onClose, { enabled: !menuOpen });

  const setRefs = (element: HTMLDivElement | null) => {
    panelRef.current = element;
    if (typeof ref === 'function') ref(element);
    else if (ref) ref.current = element;
  };

  const tabButton = (key: PanelTab, label: string) => (
    <button
      type="button"
      className={clsx('msg-emoji-tab', tab === key && 'active')}
      onMouseDown={(event) => event.preventDefault()}
      onClick={() => setTab(key)}
    >
      {label}
    </button>
  );

  return (
    <div ref={setRefs} className="kit-popover msg-emoji-panel">
      {onPickSticker && (
        <div className="msg-emoji-tabs">
          {tabButton('emoji', '表情')}
          {tabButton('sticker', '收藏')}
        </div>
      )}
      <div className="msg-emoji-scroll">
        {stickerTab ? (
          <StickerGrid list={stickers} onPickSticker={onPickSticker} onMenuChange={setMenuOpen} />
        ) : (
          EMOJI_GROUPS.map((group) => (
            <div key={group.label} className="msg-emoji-group">
              <div className="msg-emoji-title">{group.label}</div>
              <div className="msg-emoji-grid">
                {group.emoji.map((emoji) => (
                  <button
                    key={emoji}
                    type="button"
                    className="msg-emoji"
                    onMouseDown={(event) => event.preventDefault()}
                    onClick={() => onPick(emoji)}
                  >
                    {emoji}
                  </button>
                ))}
              </div>
            </div>
          ))
        )}
      </div>
    </div>
  );
}
