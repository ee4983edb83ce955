import type { Page } from '@playwright/test';

// Compares two screenshots of one screen tile by tile, in a browser page (its canvas decodes
// the PNGs). Both are blurred by a pixel first, and a pixel differs only when a channel moves
// by more than LEVEL: glyph hinting and anti-aliasing of the two engines stay under that,
// while a box, icon or line drawn elsewhere changes whole tiles.

export const TILE = 32;
const LEVEL = 48;
/** The share of a tile's pixels that may differ. */
export const TILE_SHARE = 0.05;

export interface TileDiff {
  x: number;
  y: number;
  share: number;
}

/** A part of the window only one side draws (the host's own window buttons). */
export interface Mask {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface PixelDiff {
  width: number;
  height: number;
  /** The largest share of differing pixels in any tile. */
  worst: number;
  /** Tiles past TILE_SHARE, worst first; the size mismatch when the shots differ in size. */
  tiles: TileDiff[];
  sizeMismatch: string | null;
}

export async function diffScreenshots(page: Page, host: Buffer, browser: Buffer, masks: readonly Mask[]): Promise<PixelDiff> {
  return page.evaluate(
    async ({ a, b, tile, level, share, masks }) => {
      const load = async (png: string) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        return image;
      };
      const [first, second] = await Promise.all([load(a), load(b)]);
      const { width, height } = first;
      if (second.width !== width || second.height !== height) {
        return { width, height, worst: 1, tiles: [], sizeMismatch: `${width}×${height} against ${second.width}×${second.height}` };
      }
      const pixels = (image: HTMLImageElement) => {
        const canvas = new OffscreenCanvas(width, height);
        const context = canvas.getContext('2d')!;
        context.filter = 'blur(1px)';
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, width, height).data;
      };
      const [p, q] = [pixels(first), pixels(second)];
      const masked = (tx: number, ty: number) =>
        masks.some((mask) => tx < mask.x + mask.width && tx + tile > mask.x && ty < mask.y + mask.height && ty + tile > mask.y);
      const tiles = [];
      let worst = 0;
      for (let ty = 0; ty < height; ty += tile) {
        for (let tx = 0; tx < width; tx += tile) {
          if (masked(tx, ty)) continue;
          let differing = 0;
          let count = 0;
          for (let y = ty; y < Math.min(ty + tile, height); y++) {
            for (let x = tx; x < Math.min(tx + tile, width); x++) {
              const i = (y * width + x) * 4;
              const delta = Math.max(Math.abs(p[i]! - q[i]!), Math.abs(p[i + 1]! - q[i + 1]!), Math.abs(p[i + 2]! - q[i + 2]!));
              if (delta > level) differing++;
              count++;
            }
          }
          worst = Math.max(worst, differing / count);
          if (differing / count > share) tiles.push({ x: tx, y: ty, share: Math.round((differing / count) * 100) / 100 });
        }
      }
      tiles.sort((left, right) => right.share - left.share);
      return { width, height, worst: Math.round(worst * 100) / 100, tiles, sizeMismatch: null };
    },
    { a: host.toString('base64'), b: browser.toString('base64'), tile: TILE, level: LEVEL, share: TILE_SHARE, masks },
  );
}
