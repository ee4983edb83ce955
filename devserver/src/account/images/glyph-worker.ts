// Draws glyph masks for the server's thread (see glyph-thread.ts).
import { parentPort } from 'node:worker_threads';
import { glyphMask } from './glyph.js';

export interface GlyphRequest {
  id: number;
  char: string;
  em: number;
  edge: number;
}

const port = parentPort;
port?.on('message', ({ id, char, em, edge }: GlyphRequest) => {
  glyphMask(char, em, edge).then(
    (mask) => port.postMessage({ id, mask }, mask ? [mask.coverage.buffer as ArrayBuffer] : []),
    (error: unknown) => port.postMessage({ id, error: String(error) }),
  );
});
