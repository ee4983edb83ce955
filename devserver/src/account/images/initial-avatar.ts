// The picture of a user without an uploaded photo: the first character of the name in bold
// white on the user's colour, as large as the page draws a group's glyph.
import { glyphMaskOffThread } from './glyph-thread.js';
import type { RgbaImage } from './rgba.js';

const FALLBACK_COLOUR: [number, number, number] = [0x8a, 0x8f, 0x99];
// Half the edge per em, the group glyph's size: a small list avatar still reads at a glance.
const EM_PER_EDGE = 0.5;

/** The first character of the trimmed name in upper case, "?" for an empty name. */
export function initialOf(name: string): string {
  const first = [...name.trim()][0];
  return first === undefined ? '?' : first.toUpperCase();
}

export function parseHexColour(colour: string): [number, number, number] {
  const short = /^#([0-9a-f])([0-9a-f])([0-9a-f])$/i.exec(colour);
  const long = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(colour);
  const parts = long?.slice(1) ?? short?.slice(1).map((digit) => digit + digit);
  return parts === undefined ? FALLBACK_COLOUR : [parseInt(parts[0]!, 16), parseInt(parts[1]!, 16), parseInt(parts[2]!, 16)];
}

export async function initialAvatar(name: string, colour: string, edge: number): Promise<RgbaImage> {
  const [red, green, blue] = parseHexColour(colour);
  const mask = await glyphMaskOffThread(initialOf(name), edge * EM_PER_EDGE, edge);
  const data = new Uint8Array(edge * edge * 4);
  for (let i = 0; i < edge * edge; i++) {
    const ink = mask?.coverage[i] ?? 0;
    data[i * 4] = Math.round(red + (255 - red) * ink);
    data[i * 4 + 1] = Math.round(green + (255 - green) * ink);
    data[i * 4 + 2] = Math.round(blue + (255 - blue) * ink);
    data[i * 4 + 3] = 255;
  }
  return { width: edge, height: edge, data };
}
