// Glyphs are drawn on a thread of their own. The font engine reads and parses the large CJK
// font synchronously on first use, for seconds on a busy machine; on the server's thread that
// held every request of both servers until the first avatar was drawn.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import { glyphMask, type GlyphMask } from './glyph.js';
import type { GlyphRequest } from './glyph-worker.js';

type Reply = { id: number; mask?: GlyphMask; error?: string };

// Run from the TypeScript sources (the devserver's own tests) there is no compiled worker to
// start, and glyphs are drawn here.
const WORKER_FILE = fileURLToPath(new URL('./glyph-worker.js', import.meta.url));

let worker: Worker | undefined;
let nextId = 1;
const waiting = new Map<number, { resolve: (mask: GlyphMask | undefined) => void; reject: (error: Error) => void }>();

function glyphWorker(): Worker {
  if (worker) return worker;
  const started = new Worker(WORKER_FILE);
  // The thread never keeps the server's process alive.
  started.unref();
  started.on('message', ({ id, mask, error }: Reply) => {
    const waiter = waiting.get(id);
    waiting.delete(id);
    if (error !== undefined) waiter?.reject(new Error(error));
    else waiter?.resolve(mask);
  });
  const lost = (error: Error) => {
    worker = undefined;
    for (const waiter of waiting.values()) waiter.reject(error);
    waiting.clear();
  };
  started.on('error', lost);
  started.on('exit', (code) => lost(new Error(`the glyph thread ended (${code})`)));
  worker = started;
  return started;
}

/** `glyphMask` off the server's thread, where the compiled worker exists. */
export function glyphMaskOffThread(char: string, em: number, edge: number): Promise<GlyphMask | undefined> {
  if (!existsSync(WORKER_FILE)) return glyphMask(char, em, edge);
  return new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject });
    glyphWorker().postMessage({ id, char, em, edge } satisfies GlyphRequest);
  });
}

/** Starts the thread and its font loading before the first avatar is asked for. */
export function warmGlyphThread(): void {
  if (existsSync(WORKER_FILE)) void glyphMaskOffThread('?', 8, 16).catch(() => undefined);
}
