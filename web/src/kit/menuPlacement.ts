// Where a context menu goes: at the pointer, flipped to the other side of it on an axis
// where it would run past the viewport's 4 px margin, and never closer than that margin
// to the top or left edge.

export const MENU_VIEWPORT_MARGIN = 4;

export interface MenuPlacementInput {
  x: number;
  y: number;
  width: number;
  height: number;
  viewportWidth: number;
  viewportHeight: number;
}

export interface MenuPlacement {
  left: number;
  top: number;
  /** CSS transform origin: the corner nearest the pointer, so the pop grows out of it. */
  transformOrigin: string;
}

export function placeMenu({ x, y, width, height, viewportWidth, viewportHeight }: MenuPlacementInput): MenuPlacement {
  const flipLeft = x + width > viewportWidth - MENU_VIEWPORT_MARGIN;
  const flipUp = y + height > viewportHeight - MENU_VIEWPORT_MARGIN;
  return {
    left: flipLeft ? Math.max(MENU_VIEWPORT_MARGIN, x - width) : x,
    top: flipUp ? Math.max(MENU_VIEWPORT_MARGIN, y - height) : y,
    transformOrigin: `${flipLeft ? 'right' : 'left'} ${flipUp ? 'bottom' : 'top'}`,
  };
}
