import { LayoutGrid, Maximize } from 'lucide-react';
import { useRef } from 'react';
import type { PipPosition } from './pipPosition';
import { chooseSpotlight, type RoomTile } from './roomTiles';
import { VideoTile } from './VideoTile';

export interface RoomStageProps {
  tiles: readonly RoomTile[];
  /** The tile the user last clicked, or null. */
  clickedKey: string | null;
  onPick: (key: string | null) => void;
  pipPos: PipPosition;
  onDragPip: (position: PipPosition) => void;
}

function toggleFullscreen(element: HTMLElement | null) {
  if (!element) return;
  const request = document.fullscreenElement === element ? document.exitFullscreen() : element.requestFullscreen();
  // Refused (no user gesture, or not allowed in this window): the view simply stays as it is.
  void request?.catch(() => undefined);
}

/** The tiles: one large with a strip of the rest, or a grid of the cameras. */
export function RoomStage({ tiles, clickedKey, onPick, pipPos, onDragPip }: RoomStageProps) {
  const main = useRef<HTMLDivElement>(null);
  const spotlight = chooseSpotlight(tiles, clickedKey);

  if (!spotlight) {
    return (
      <div className="droom-stage">
        <div className="droom-grid">
          {tiles
            .filter((tile) => tile.kind === 'camera')
            .map((tile) => (
              <VideoTile key={tile.key} tile={tile} pipPos={pipPos} onClick={() => onPick(tile.key)} />
            ))}
        </div>
      </div>
    );
  }

  const picked = clickedKey !== null && spotlight.key === clickedKey;
  return (
    <div className="droom-stage is-spotlight">
      <div ref={main} className="droom-spotlight">
        <VideoTile key={spotlight.key} tile={spotlight} className="is-large" pipPos={pipPos} onDragPip={onDragPip} />
        <div className="droom-spotlight-actions">
          {picked && (
            <button type="button" className="droom-overlay-btn" onClick={() => onPick(null)}>
              <LayoutGrid size={14} aria-hidden />
              回到网格
            </button>
          )}
          <button type="button" className="droom-overlay-btn" onClick={() => toggleFullscreen(main.current)}>
            <Maximize size={14} aria-hidden />
            放大 / 全屏
          </button>
        </div>
      </div>
      <div className="droom-strip scroll-area">
        {tiles
          .filter((tile) => tile.key !== spotlight.key)
          .map((tile) => (
            <VideoTile key={tile.key} tile={tile} className="is-thumb" pipPos={pipPos} onClick={() => onPick(tile.key)} />
          ))}
      </div>
    </div>
  );
}
