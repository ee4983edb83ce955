import clsx from 'clsx';
import { Hand } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useRef, type PointerEvent } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import { placeInset, positionFromOffset, type PipPosition } from './pipPosition';
import { UNCONNECTED_TEXT, type RoomTile } from './roomTiles';

export interface VideoTileProps {
  tile: RoomTile;
  className?: string;
  onClick?: () => void;
  pipPos: PipPosition;
  /** Only the spotlight lets the camera inset be moved. */
  onDragPip?: (position: PipPosition) => void;
}

/** Plays a stream in a video element; the element keeps playing across re-renders. */
function StreamVideo({ stream, muted, className }: { stream: MediaStream | null; muted: boolean; className: string }) {
  const video = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const element = video.current;
    if (element && element.srcObject !== stream) element.srcObject = stream;
  }, [stream]);
  return <video ref={video} className={className} autoPlay playsInline muted={muted} />;
}

interface DragState {
  pointerId: number;
  startX: number;
  startY: number;
  startLeft: number;
  startTop: number;
}

/** One person's camera or screen, with the avatar while there is no picture. */
export function VideoTile({ tile, className, onClick, pipPos, onDragPip }: VideoTileProps) {
  const root = useRef<HTMLDivElement>(null);
  const inset = useRef<HTMLDivElement>(null);
  const drag = useRef<DragState | null>(null);
  const hasPip = tile.pipStream !== null;

  const placeInsetBox = useCallback(() => {
    const tileElement = root.current;
    const insetElement = inset.current;
    if (!tileElement || !insetElement || drag.current) return;
    const box = placeInset(tileElement.clientWidth, tileElement.clientHeight, pipPos);
    Object.assign(insetElement.style, {
      width: `${box.width}px`,
      height: `${box.height}px`,
      left: `${box.left}px`,
      top: `${box.top}px`,
    });
  }, [pipPos]);

  useLayoutEffect(() => {
    if (!hasPip) return;
    placeInsetBox();
    const tileElement = root.current;
    if (!tileElement || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(placeInsetBox);
    observer.observe(tileElement);
    return () => observer.disconnect();
  }, [hasPip, placeInsetBox]);

  const freeRoom = () => {
    const tileElement = root.current;
    const insetElement = inset.current;
    if (!tileElement || !insetElement) return { width: 0, height: 0 };
    return {
      width: Math.max(0, tileElement.clientWidth - insetElement.offsetWidth),
      height: Math.max(0, tileElement.clientHeight - insetElement.offsetHeight),
    };
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    const insetElement = inset.current;
    if (!onDragPip || !insetElement) return;
    event.preventDefault();
    event.stopPropagation();
    insetElement.setPointerCapture(event.pointerId);
    drag.current = {
      pointerId: event.pointerId,
      startX: event.clientX,
      startY: event.clientY,
      startLeft: insetElement.offsetLeft,
      startTop: insetElement.offsetTop,
    };
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const state = drag.current;
    const insetElement = inset.current;
    if (!state || state.pointerId !== event.pointerId || !insetElement) return;
    const free = freeRoom();
    const left = Math.min(free.width, Math.max(0, state.startLeft + event.clientX - state.startX));
    const top = Math.min(free.height, Math.max(0, state.startTop + event.clientY - state.startY));
    insetElement.style.left = `${left}px`;
    insetElement.style.top = `${top}px`;
  };

  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const state = drag.current;
    const insetElement = inset.current;
    if (!state || state.pointerId !== event.pointerId || !insetElement) return;
    drag.current = null;
    if (insetElement.hasPointerCapture(event.pointerId)) insetElement.releasePointerCapture(event.pointerId);
    const free = freeRoom();
    onDragPip?.(positionFromOffset(insetElement.offsetLeft, insetElement.offsetTop, free.width, free.height));
  };

  const isScreen = tile.kind === 'screen';
  return (
    <div
      ref={root}
      className={clsx('droom-tile', isScreen ? 'is-screen' : 'is-camera', className)}
      data-tile={tile.key}
      onClick={onClick}
    >
      <StreamVideo stream={tile.stream} muted={tile.isSelf} className="droom-tile-video" />
      {!tile.videoOn && (
        <div className="droom-tile-avatar">
          <Avatar name={tile.name} color={tile.color} userId={tile.userId} size={72} />
        </div>
      )}
      {hasPip && (
        <div
          ref={inset}
          className={clsx('droom-pip', onDragPip && 'is-draggable')}
          title={onDragPip ? '拖动调整摄像头位置' : undefined}
          onClick={(event) => onDragPip && event.stopPropagation()}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={onPointerUp}
        >
          {/* A peer's voice travels with the camera, so only my own inset is muted. */}
          <StreamVideo stream={tile.pipStream} muted={tile.isSelf} className="droom-pip-video" />
        </div>
      )}
      {tile.unconnected && (
        <span className="droom-tile-unconnected" role="status">
          {UNCONNECTED_TEXT}
        </span>
      )}
      {tile.handBadge && (
        <span className="droom-hand-badge" title="举手">
          <Hand size={16} aria-hidden />
        </span>
      )}
      <div className="droom-tile-bar">
        <span className="droom-tile-name">
          {tile.name}
          {tile.isSelf && tile.kind === 'camera' && '（我）'}
        </span>
        {tile.hostBadge && <span className="droom-tag is-host">主持</span>}
        {isScreen && <span className="droom-tag">屏幕</span>}
      </div>
    </div>
  );
}
