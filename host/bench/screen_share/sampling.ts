import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { processTree } from '../../../web/e2e/harness/processTree';
import type { PaintWindow, Rgb } from '../../../web/e2e/host/paintWindow';
import type { StageRecorder } from './stages';

// What the screen sharing benchmarks measure: CPU of a process tree from /proc, and the time
// from a paint until a watched video shows it, on the page's own clock.

// Saturated colours, each far from every other in at least one channel.
export const PALETTE: Rgb[] = [
  [255, 0, 0],
  [0, 255, 0],
  [0, 0, 255],
  [255, 255, 0],
  [255, 0, 255],
  [0, 255, 255],
];

const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

/** User and system CPU seconds in a /proc stat line. */
function cpuSecondsOf(stat: string): number {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / CLOCK_TICKS;
}

/** CPU seconds (user and system) of `pid` and all its live descendants, from /proc. */
export function treeCpuSeconds(pid: number): number {
  let total = 0;
  for (const member of processTree(pid)) {
    try {
      total += cpuSecondsOf(readFileSync(`/proc/${member}/stat`, 'utf8'));
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

/** CPU seconds of each thread of `pid`'s tree, summed by process and thread name. */
export function threadCpuSeconds(pid: number): Map<string, number> {
  const tree = processTree(pid);
  const seconds = new Map<string, number>();
  for (const member of tree) {
    try {
      const process = readFileSync(`/proc/${member}/comm`, 'utf8').trim();
      for (const task of readdirSync(`/proc/${member}/task`)) {
        const stat = readFileSync(`/proc/${member}/task/${task}/stat`, 'utf8');
        const name = `${process}/${stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))}`;
        seconds.set(name, (seconds.get(name) ?? 0) + cpuSecondsOf(stat));
      }
    } catch {
      // gone meanwhile
    }
  }
  return seconds;
}

/** The threads that took most CPU between two readings, in seconds per second. */
function busiestThreads(before: Map<string, number>, after: Map<string, number>, seconds: number): string {
  return [...after]
    .map(([name, total]) => [name, (total - (before.get(name) ?? 0)) / seconds] as const)
    .filter(([, perSecond]) => perSecond >= 0.01)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 12)
    .map(([name, perSecond]) => `${name} ${perSecond.toFixed(2)}`)
    .join(', ');
}

export const now = () => performance.timeOrigin + performance.now();

export interface Paced {
  cpuPerSecond: number;
  threads: string;
}

/**
 * The CPU seconds per second of `pid`'s tree while `window` is repainted in new colours at a
 * fixed rate, whatever the share shows meanwhile: the same work for every sharer, where the
 * paint -> shown loop paints as fast as each paint shows.
 */
export async function pacedCpu(pid: number, window: PaintWindow, paintsPerSecond: number, seconds: number): Promise<Paced> {
  const interval = 1000 / paintsPerSecond;
  const cpuBefore = treeCpuSeconds(pid);
  const threadsBefore = threadCpuSeconds(pid);
  const started = now();
  for (let paint = 0; paint < paintsPerSecond * seconds; paint++) {
    await window.paintHalves(PALETTE[paint % PALETTE.length]!, PALETTE[(paint + 3) % PALETTE.length]!);
    await new Promise((r) => setTimeout(r, Math.max(0, started + (paint + 1) * interval - now())));
  }
  const elapsed = (now() - started) / 1000;
  return { cpuPerSecond: (treeCpuSeconds(pid) - cpuBefore) / elapsed, threads: busiestThreads(threadsBefore, threadCpuSeconds(pid), elapsed) };
}

/**
 * Installs the watcher in a page: `__nvArm(selector, points, colours, timeoutMs)` checks the
 * video's frames and `__nvSeen` resolves with the page's
 * clock when one shows the colours, or with null after the timeout.
 */
export const WATCHER = `(() => {
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  window.__nvArm = (selector, points, colours, timeoutMs) => {
    window.__nvSeen = new Promise((done) => {
      let over = false;
      let watching = false;
      let frames = false;
      const timer = setTimeout(() => { over = true; done(null); }, timeoutMs);
      // Every new frame where the engine reports them, else every few milliseconds (checking
      // that often beside frame callbacks starves the host page's own decoding).
      const check = (metadata) => {
        const video = document.querySelector(selector);
        if (over || !video) return;
        if (!watching) {
          watching = true;
          video.requestVideoFrameCallback(onFrame);
        }
        const width = video.videoWidth;
        const height = video.videoHeight;
        if (!width || !height) return;
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
        }
        context.drawImage(video, 0, 0, width, height);
        const matches = points.every(([fx, fy], index) => {
          const pixel = context.getImageData(Math.floor(fx * width), Math.floor(fy * height), 1, 1).data;
          return colours[index].every((value, channel) => Math.abs(pixel[channel] - value) <= 64);
        });
        if (matches) {
          over = true;
          clearTimeout(timer);
          window.__nvReceived = metadata && metadata.receiveTime ? performance.timeOrigin + metadata.receiveTime : null;
          // The sharer's capture time of the frame (from its sender's reports) and the time it is to be on screen.
          window.__nvCaptured = metadata && metadata.captureTime ? performance.timeOrigin + metadata.captureTime : null;
          window.__nvExpected = metadata && metadata.expectedDisplayTime ? performance.timeOrigin + metadata.expectedDisplayTime : null;
          window.__nvDecodeMs = metadata && typeof metadata.processingDuration === 'number' ? metadata.processingDuration * 1000 : null;
          done(performance.timeOrigin + performance.now());
        }
      };
      const onFrame = (_now, metadata) => {
        frames = true;
        check(metadata);
        if (!over) document.querySelector(selector)?.requestVideoFrameCallback(onFrame);
      };
      const onTick = () => {
        check();
        if (!over && !frames) setTimeout(onTick, 4);
      };
      onTick();
    });
    return true;
  };
  return true;
})()`;

export interface Watched {
  evaluate: (expression: string) => Promise<unknown>;
  selector: string;
  /** The page's clock minus this process's, from the quickest of a few round trips. */
  offset: number;
}

/** A page's clock minus this process's, from the quickest of a few round trips. */
export async function clockOffset(evaluate: (expression: string) => Promise<unknown>): Promise<number> {
  let best = { trip: Infinity, offset: 0 };
  for (let i = 0; i < 20; i++) {
    const sent = now();
    const theirs = (await evaluate('performance.timeOrigin + performance.now()')) as number;
    const back = now();
    if (back - sent < best.trip) best = { trip: back - sent, offset: theirs - (sent + back) / 2 };
  }
  return best.offset;
}

export async function watched(evaluate: (expression: string) => Promise<unknown>, selector: string): Promise<Watched> {
  await evaluate(WATCHER);
  return { evaluate, selector, offset: await clockOffset(evaluate) };
}

export const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.max(0, Math.ceil(p * sorted.length) - 1)] ?? NaN;
};

// A p95 of 100 paints rests on its five slowest and moved by a fifth between runs.
const SAMPLES = Number(process.env.NUVIK_BENCH_SAMPLES ?? 200);
const SAMPLE_TIMEOUT_MS = 5_000;

const leg = (values: number[]) => `${percentile(values, 0.5).toFixed(0)}/${percentile(values, 0.95).toFixed(0)}`;

export interface Sampled {
  line: string;
  cpuPerSecond: number;
  p50: number;
  p95: number;
  /** Where the CPU went: the busiest threads, in seconds per second. */
  threads: string;
}

export interface Case {
  what: string;
  /** The sharing process, whose tree's CPU is counted. */
  pid: number;
  window: PaintWindow;
  points: [number, number][];
  /** The colours painted before the share starts and before each loop of samples. */
  first: [Rgb, Rgb];
  /** Told of each sample shown: when it was painted and shown, and when the watcher received that frame. */
  stages?: StageRecorder;
}

/**
 * Paints new colours SAMPLES times and times each until the watched video shows them; the
 * sharer's CPU seconds per second over the loop as well.
 */
export async function samples(shared: Case, side: Watched): Promise<Sampled> {
  await shared.window.paintHalves(...shared.first);
  await side.evaluate(`window.__nvArm(${JSON.stringify(side.selector)}, ${JSON.stringify(shared.points)}, ${JSON.stringify(shared.first)}, 45000)`);
  if ((await side.evaluate('window.__nvSeen')) === null) throw new Error(`${shared.what}: ${side.selector} never showed the share`);
  const shown: number[] = [];
  // At the watcher, for the frame that showed each paint: last packet received to shown, and its decoding.
  const held: number[] = [];
  const decoding: number[] = [];
  // The same frame's way in three legs: paint -> written to the sharer's track (its capture
  // time), -> last packet received at the watcher, -> the watcher's expected display time.
  const legs: [number[], number[], number[]] = [[], [], []];
  let missed = 0;
  const cpuBefore = treeCpuSeconds(shared.pid);
  const threadsBefore = threadCpuSeconds(shared.pid);
  const started = now();
  for (let sample = 0; sample < SAMPLES && missed < 3; sample++) {
    const colours = shared.points.map((_, half) => PALETTE[(sample + half * 3) % PALETTE.length]!);
    await side.evaluate(
      `window.__nvArm(${JSON.stringify(side.selector)}, ${JSON.stringify(shared.points)}, ${JSON.stringify(colours)}, ${SAMPLE_TIMEOUT_MS})`,
    );
    const painted = now();
    await shared.window.paintHalves(colours[0]!, colours[1]!);
    const seen = (await side.evaluate('window.__nvSeen')) as number | null;
    if (seen === null) missed++;
    else {
      shown.push(seen - side.offset - painted);
      const received = (await side.evaluate('window.__nvReceived')) as number | null;
      const decodeMs = (await side.evaluate('window.__nvDecodeMs')) as number | null;
      if (received !== null) held.push(seen - received);
      if (decodeMs !== null) decoding.push(decodeMs);
      const [captured, expected] = (await side.evaluate('[window.__nvCaptured, window.__nvExpected]')) as [number | null, number | null];
      // A capture time before the paint comes from the sender's reports of an older mapping.
      if (received !== null && captured !== null && expected !== null && captured - side.offset >= painted) {
        legs[0].push(captured - side.offset - painted);
        legs[1].push(received - captured);
        legs[2].push(expected - received);
      }
      await shared.stages?.record(painted, seen - side.offset, received === null ? null : received - side.offset);
    }
    // A pause of random length, so that paints fall at every phase of the capture's frame clock.
    await new Promise((r) => setTimeout(r, Math.random() * 100));
  }
  const seconds = (now() - started) / 1000;
  const cpuPerSecond = (treeCpuSeconds(shared.pid) - cpuBefore) / seconds;
  const threads = busiestThreads(threadsBefore, threadCpuSeconds(shared.pid), seconds);
  const size = await side.evaluate(
    `(() => { const video = document.querySelector(${JSON.stringify(side.selector)}); return video ? video.videoWidth + 'x' + video.videoHeight : 'none'; })()`,
  );
  const p50 = percentile(shown, 0.5);
  const p95 = percentile(shown, 0.95);
  const line =
    `p50 ${p50.toFixed(0)} ms, p95 ${p95.toFixed(0)} ms ` +
    `(n=${shown.length}, ${(shown.length / seconds).toFixed(1)} paints/s, received ${String(size)}${missed ? `, ${missed} not shown within ${SAMPLE_TIMEOUT_MS} ms` : ''})` +
    (held.length > 0 ? `; at the watcher, received -> shown p50 ${percentile(held, 0.5).toFixed(0)} ms, p95 ${percentile(held, 0.95).toFixed(0)} ms` : '') +
    (decoding.length > 0 ? `, decoding p50 ${percentile(decoding, 0.5).toFixed(1)} ms` : '') +
    (legs[0].length > 0
      ? `; legs p50/p95 (n=${legs[0].length}): paint -> into the sharer's track ${leg(legs[0])}, -> received at the watcher ${leg(legs[1])}, ` +
        `-> the watcher's expected display ${leg(legs[2])} ms`
      : '');
  return { line, cpuPerSecond, p50, p95, threads };
}
