import { spawn, type ChildProcess } from 'node:child_process';
import { join } from 'node:path';
import { createInterface, type Interface } from 'node:readline';
import { REPO } from './hostProcess';

// A window of known colours on a virtual display (host/tests/screen_capture/x11_paint_window.cpp):
// the browser checks of screen sharing paint it and close it while it is shared.

export const PAINT_WINDOW = process.env.NUVIK_PAINT_WINDOW ?? join(REPO, 'build/host/x11_paint_window');

export type Rgb = [number, number, number];

export const hex = ([r, g, b]: Rgb) => [r, g, b].map((value) => value.toString(16).padStart(2, '0')).join('');

export interface OwnDisplay {
  /** The X display, as DISPLAY names it. */
  display: string;
  stop: () => void;
}

/**
 * An X server of its own (1920x1080, 24-bit) for one check, so that no other test's window
 * covers what the capture reads.
 */
export async function startOwnDisplay(): Promise<OwnDisplay> {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'inherit', 'pipe'],
  });
  const number = await new Promise<string>((done, fail) => {
    server.once('exit', (code) => fail(new Error(`Xvfb exited with ${code}`)));
    createInterface({ input: server.stdio[3] as NodeJS.ReadableStream }).once('line', done);
  });
  return { display: `:${number.trim()}`, stop: () => server.kill('SIGTERM') };
}

export class PaintWindow {
  private readonly replies: string[] = [];
  private waiting: ((line: string) => void) | null = null;

  private constructor(
    private readonly child: ChildProcess,
    private readonly lines: Interface,
    readonly id: number,
  ) {}

  /** Opens a window at (x, y) and waits until it is on the screen. */
  static async open(
    display: string,
    title: string,
    area: { width: number; height: number; x: number; y: number },
  ): Promise<PaintWindow> {
    const child = spawn(PAINT_WINDOW, [area.width, area.height, area.x, area.y, title].map(String), {
      env: { ...process.env, DISPLAY: display },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const lines = createInterface({ input: child.stdout! });
    const first = await new Promise<string>((done, fail) => {
      child.once('exit', (code) => fail(new Error(`x11_paint_window exited with ${code}`)));
      lines.once('line', done);
    });
    const ready = /^ready (\d+)$/.exec(first);
    if (!ready) throw new Error(`x11_paint_window said ${JSON.stringify(first)}`);
    const window = new PaintWindow(child, lines, Number(ready[1]));
    lines.on('line', (line) => {
      if (window.waiting) {
        const waiting = window.waiting;
        window.waiting = null;
        waiting(line);
      } else window.replies.push(line);
    });
    return window;
  }

  get sourceId(): string {
    return `window:${this.id}`;
  }

  private ask(command: string): Promise<string> {
    const reply = new Promise<string>((done) => {
      const queued = this.replies.shift();
      if (queued !== undefined) done(queued);
      else this.waiting = done;
    });
    this.child.stdin!.write(`${command}\n`);
    return reply;
  }

  async paintHalves(left: Rgb, right: Rgb): Promise<void> {
    const reply = await this.ask(`halves ${hex(left)} ${hex(right)}`);
    if (reply !== 'painted') throw new Error(`paint: ${reply}`);
  }

  async close(): Promise<void> {
    const reply = await this.ask('close');
    if (reply !== 'closed') throw new Error(`close: ${reply}`);
  }

  /** Ends the helper, closing its window if it is still open. */
  end(): void {
    this.lines.close();
    if (this.child.exitCode === null) this.child.kill('SIGTERM');
  }
}
