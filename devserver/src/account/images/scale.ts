// The centred square of a picture at a given edge: an area average when shrinking, bilinear
// when enlarging.
import type { RgbaImage } from './rgba.js';

function shrink(source: RgbaImage, left: number, top: number, side: number, edge: number, out: Uint8Array): void {
  const ratio = side / edge;
  for (let y = 0; y < edge; y++) {
    const y0 = top + Math.floor(y * ratio);
    const y1 = Math.max(y0 + 1, top + Math.floor((y + 1) * ratio));
    for (let x = 0; x < edge; x++) {
      const x0 = left + Math.floor(x * ratio);
      const x1 = Math.max(x0 + 1, left + Math.floor((x + 1) * ratio));
      const sums = [0, 0, 0, 0];
      for (let sy = y0; sy < y1; sy++) {
        for (let sx = x0; sx < x1; sx++) {
          const at = (sy * source.width + sx) * 4;
          for (let c = 0; c < 4; c++) sums[c]! += source.data[at + c] ?? 0;
        }
      }
      const count = (y1 - y0) * (x1 - x0);
      for (let c = 0; c < 4; c++) out[(y * edge + x) * 4 + c] = Math.round(sums[c]! / count);
    }
  }
}

function enlarge(source: RgbaImage, left: number, top: number, side: number, edge: number, out: Uint8Array): void {
  const ratio = side / edge;
  const sample = (sx: number, sy: number, c: number): number => source.data[((top + sy) * source.width + left + sx) * 4 + c] ?? 0;
  for (let y = 0; y < edge; y++) {
    const fy = Math.min(side - 1, Math.max(0, (y + 0.5) * ratio - 0.5));
    const y0 = Math.floor(fy);
    const y1 = Math.min(side - 1, y0 + 1);
    const wy = fy - y0;
    for (let x = 0; x < edge; x++) {
      const fx = Math.min(side - 1, Math.max(0, (x + 0.5) * ratio - 0.5));
      const x0 = Math.floor(fx);
      const x1 = Math.min(side - 1, x0 + 1);
      const wx = fx - x0;
      for (let c = 0; c < 4; c++) {
        const top0 = sample(x0, y0, c) * (1 - wx) + sample(x1, y0, c) * wx;
        const bottom = sample(x0, y1, c) * (1 - wx) + sample(x1, y1, c) * wx;
        out[(y * edge + x) * 4 + c] = Math.round(top0 * (1 - wy) + bottom * wy);
      }
    }
  }
}

export function squareAt(source: RgbaImage, edge: number): RgbaImage {
  const side = Math.min(source.width, source.height);
  const left = Math.floor((source.width - side) / 2);
  const top = Math.floor((source.height - side) / 2);
  const data = new Uint8Array(edge * edge * 4);
  if (side >= edge) shrink(source, left, top, side, edge, data);
  else enlarge(source, left, top, side, edge, data);
  return { width: edge, height: edge, data };
}
