import { Plus } from 'lucide-react';
import { useRef, useState } from 'react';
import { resolveMediaUrl, type Sticker } from '../../messaging/api';
import { ContextMenu } from '../../kit';
import type { StickerList } from './useStickers';

export interface StickerGridProps {
  list: StickerList;
  onPickSticker: (sticker: Sticker) => void;
  /** The right-click menu opened or closed: the panel must not close under it. */
  onMenuChange: (open: boolean) => void;
}

interface StickerMenu {
  x: number;
  y: number;
  sticker: Sticker;
}

export function StickerGrid({ list, onPickSticker, onMenuChange }: StickerGridProps) {
  const pickerRef = useRef<HTMLInputElement>(null);
  const [menu, setMenu] = useState<StickerMenu | null>(null);

  const showMenu = (next: StickerMenu | null) => {
    setMenu(next);
    onMenuChange(next !== null);
  };

  if (list.failed) {
    return (
      <div className="msg-sticker-empty">
        收藏表情加载失败
        <button type="button" className="msg-sticker-retry" onClick={list.retry}>
          重试
        </button>
      </div>
    );
  }
  if (list.stickers === null) return null;

  return (
    <>
      {list.stickers.length === 0 && (
        <div className="msg-sticker-empty">
          还没有收藏的表情
          <div className="msg-sticker-empty-sub">右键聊天中的图片可添加到表情</div>
        </div>
      )}
      <div className="msg-sticker-grid">
        <button
          type="button"
          className="msg-sticker-add"
          title="添加表情"
          aria-label="添加表情"
          disabled={list.busy}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => pickerRef.current?.click()}
        >
          <Plus size={20} />
        </button>
        {list.stickers.map((sticker) => (
          <button
            key={sticker.id}
            type="button"
            className="msg-sticker"
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onPickSticker(sticker)}
            onContextMenu={(event) => {
              event.preventDefault();
              showMenu({ x: event.clientX, y: event.clientY, sticker });
            }}
          >
            <img src={resolveMediaUrl(sticker.url)} alt="收藏表情" draggable={false} />
          </button>
        ))}
      </div>
      <input
        ref={pickerRef}
        type="file"
        accept="image/*"
        hidden
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) list.add(file);
        }}
      />
      {menu && (
        <ContextMenu
          x={menu.x}
          y={menu.y}
          items={[{ key: 'delete', label: '删除', danger: true, onClick: () => list.remove(menu.sticker.id) }]}
          onClose={() => showMenu(null)}
        />
      )}
    </>
  );
}
