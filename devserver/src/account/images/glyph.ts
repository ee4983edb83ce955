// One character of a system font as an anti-aliased coverage mask. Outlines come from the
// font file in plain JavaScript; they are flattened to edges and filled by the non-zero rule
// with four sub-rows per pixel.
import { existsSync } from 'node:fs';
import type { Font } from 'fontkit';

// CJK first: the demo users' names are Chinese; the Latin font covers the rest. Bold keeps
// strokes solid at small edges; the regular faces stand in where only they are installed.
const FONT_CANDIDATES: [path: string, postscriptName?: string][] = [
  ['/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc', 'NotoSansCJKsc-Bold'],
  ['/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'],
  ['/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc', 'NotoSansCJKsc-Regular'],
  ['/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'],
];

const SUB_ROWS = 4;
const CURVE_STEPS = 12;

let fonts: Promise<Font[]> | undefined;

// Loaded on the first drawing: the font engine and the font files take a while to read.
function loadFonts(): Promise<Font[]> {
  fonts ??= import('fontkit').then((fontkit) =>
    FONT_CANDIDATES.filter(([path]) => existsSync(path)).flatMap(([path, name]) => {
      try {
        const font = fontkit.openSync(path, name);
        return 'glyphForCodePoint' in font ? [font] : [];
      } catch {
        return [];
      }
    }),
  );
  return fonts;
}

interface Edge {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** A coverage mask of `edge` × `edge` pixels, 0 to 1 each. */
export interface GlyphMask {
  edge: number;
  coverage: Float32Array;
}

/** Outline edges in pixel space, the glyph's box centred, `em` pixels per em. */
async function glyphEdges(char: string, em: number, edge: number): Promise<Edge[] | undefined> {
  const codePoint = char.codePointAt(0) ?? 0;
  const font = (await loadFonts()).find((candidate) => candidate.hasGlyphForCodePoint(codePoint));
  if (font === undefined) return undefined;
  const glyph = font.glyphForCodePoint(codePoint);
  const { bbox } = glyph;
  if (!(bbox.maxX > bbox.minX && bbox.maxY > bbox.minY)) return undefined;
  const scale = em / font.unitsPerEm;
  const centreX = (bbox.minX + bbox.maxX) / 2;
  const centreY = (bbox.minY + bbox.maxY) / 2;
  const toPixel = (x: number, y: number): [number, number] => [edge / 2 + (x - centreX) * scale, edge / 2 - (y - centreY) * scale];

  const edges: Edge[] = [];
  let start: [number, number] = [0, 0];
  let pen: [number, number] = [0, 0];
  const lineTo = (to: [number, number]): void => {
    if (to[1] !== pen[1]) edges.push({ x0: pen[0], y0: pen[1], x1: to[0], y1: to[1] });
    pen = to;
  };
  for (const { command, args } of glyph.path.commands) {
    const points: [number, number][] = [];
    for (let i = 0; i + 1 < args.length; i += 2) points.push(toPixel(args[i]!, args[i + 1]!));
    switch (command) {
      case 'moveTo':
        lineTo(start);
        pen = start = points[0]!;
        break;
      case 'lineTo':
        lineTo(points[0]!);
        break;
      case 'quadraticCurveTo':
      case 'bezierCurveTo': {
        const from = pen;
        const controls = [from, ...points];
        for (let step = 1; step <= CURVE_STEPS; step++) lineTo(bezierPoint(controls, step / CURVE_STEPS));
        break;
      }
      case 'closePath':
        lineTo(start);
        break;
    }
  }
  lineTo(start);
  return edges;
}

/** De Casteljau's evaluation of a Bézier curve of any degree. */
function bezierPoint(controls: [number, number][], t: number): [number, number] {
  let level = controls;
  while (level.length > 1) {
    const next: [number, number][] = [];
    for (let i = 0; i + 1 < level.length; i++) {
      const [ax, ay] = level[i]!;
      const [bx, by] = level[i + 1]!;
      next.push([ax + (bx - ax) * t, ay + (by - ay) * t]);
    }
    level = next;
  }
  return level[0]!;
}

function fill(edges: Edge[], edge: number): Float32Array {
  const coverage = new Float32Array(edge * edge);
  const crossings: { x: number; winding: number }[] = [];
  for (let sub = 0; sub < edge * SUB_ROWS; sub++) {
    const y = (sub + 0.5) / SUB_ROWS;
    const row = Math.floor(sub / SUB_ROWS) * edge;
    crossings.length = 0;
    for (const { x0, y0, x1, y1 } of edges) {
      if ((y0 <= y && y < y1) || (y1 <= y && y < y0)) {
        crossings.push({ x: x0 + ((y - y0) / (y1 - y0)) * (x1 - x0), winding: y1 > y0 ? 1 : -1 });
      }
    }
    crossings.sort((a, b) => a.x - b.x);
    let winding = 0;
    for (let i = 0; i + 1 < crossings.length; i++) {
      winding += crossings[i]!.winding;
      if (winding !== 0) addSpan(coverage, row, edge, crossings[i]!.x, crossings[i + 1]!.x);
    }
  }
  return coverage;
}

/** Adds one sub-row's share of the span [from, to) to the pixels it covers. */
function addSpan(coverage: Float32Array, row: number, edge: number, from: number, to: number): void {
  const left = Math.max(0, from);
  const right = Math.min(edge, to);
  for (let x = Math.floor(left); x < right; x++) {
    const covered = Math.min(right, x + 1) - Math.max(left, x);
    coverage[row + x]! += covered / SUB_ROWS;
  }
}

/** The character drawn `em` pixels per em in the middle of a square, or undefined without a font for it. */
export async function glyphMask(char: string, em: number, edge: number): Promise<GlyphMask | undefined> {
  const edges = await glyphEdges(char, em, edge);
  if (edges === undefined) return undefined;
  const coverage = fill(edges, edge);
  for (let i = 0; i < coverage.length; i++) coverage[i] = Math.min(1, coverage[i]!);
  return { edge, coverage };
}
