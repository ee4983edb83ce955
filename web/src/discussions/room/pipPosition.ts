// Where the camera inset sits inside a screen tile: fractions of the tile's free room, kept in
// local storage so the choice survives the room.

export interface PipPosition {
  /** 0 = left edge, 1 = right edge. */
  fx: number;
  /** 0 = top edge, 1 = bottom edge. */
  fy: number;
}

export const PIP_STORAGE_KEY = 'disc-pip-pos';
export const DEFAULT_PIP_POSITION: PipPosition = { fx: 1, fy: 1 };

const INSET_WIDTH_SHARE = 0.24;
const INSET_MIN_WIDTH = 52;
const INSET_MAX_WIDTH = 200;
const INSET_ASPECT = 9 / 16;

export function clampUnit(value: number): number {
  return Math.min(1, Math.max(0, value));
}

/** A stored position counts only when both fractions are numbers. */
export function parsePipPosition(value: unknown): PipPosition {
  if (typeof value !== 'object' || value === null) return DEFAULT_PIP_POSITION;
  const { fx, fy } = value as Record<string, unknown>;
  if (typeof fx !== 'number' || typeof fy !== 'number') return DEFAULT_PIP_POSITION;
  return { fx: clampUnit(fx), fy: clampUnit(fy) };
}

export function readPipPosition(storage: Pick<Storage, 'getItem'> = window.localStorage): PipPosition {
  try {
    const raw = storage.getItem(PIP_STORAGE_KEY);
    return raw === null ? DEFAULT_PIP_POSITION : parsePipPosition(JSON.parse(raw));
  } catch {
    return DEFAULT_PIP_POSITION;
  }
}

/** A failed write keeps the position for this room only. */
export function storePipPosition(position: PipPosition, storage: Pick<Storage, 'setItem'> = window.localStorage): void {
  try {
    storage.setItem(PIP_STORAGE_KEY, JSON.stringify(position));
  } catch {
    // Storage full or refused.
  }
}

export interface InsetBox {
  width: number;
  height: number;
  left: number;
  top: number;
}

export function insetSize(tileWidth: number): { width: number; height: number } {
  const width = Math.min(INSET_MAX_WIDTH, Math.max(INSET_MIN_WIDTH, tileWidth * INSET_WIDTH_SHARE));
  return { width, height: width * INSET_ASPECT };
}

/** The inset's box for a tile of this size; a tile smaller than the inset has no free room. */
export function placeInset(tileWidth: number, tileHeight: number, position: PipPosition): InsetBox {
  const { width, height } = insetSize(tileWidth);
  return {
    width,
    height,
    left: position.fx * Math.max(0, tileWidth - width),
    top: position.fy * Math.max(0, tileHeight - height),
  };
}

/** The position an inset dropped at (left, top) stands for. */
export function positionFromOffset(left: number, top: number, freeWidth: number, freeHeight: number): PipPosition {
  return {
    fx: freeWidth > 0 ? clampUnit(left / freeWidth) : 0,
    fy: freeHeight > 0 ? clampUnit(top / freeHeight) : 0,
  };
}
