import { clockOffset, percentile } from './sampling';

// Where the host's share spends the time from a paint to the watcher's picture: the sharer
// page's frame arrival, decoder input and output, and the write into the generated track, then
// the watcher's receipt of the frame that showed the paint. Installed into the host page
// before the share starts. Each figure counts from the paint, on the sharer page's clock; the
// page's stages are those of the first frame after the paint (a paint can span a few frames).
// Beside them: how far each frame message's way from the host's encoder to the page strays
// from the quickest (the two clocks differ, so only the spread is known), and the stages of
// the slowest tenth of the paints, where a p95 is decided.

export const STAGE_PROBE = `(() => {
  const log = (window.__nvStages = { arrive: [], decode: [], output: [], write: [], handed: [] });
  const at = () => performance.timeOrigin + performance.now();
  // A frame message carries the host's time of its encoding (t, microseconds on the host's clock).
  const plainParse = JSON.parse;
  JSON.parse = function (text, reviver) {
    const value = plainParse.call(JSON, text, reviver);
    const message = text.length > 512 && value && value.message;
    if (message && typeof message.t === 'number' && typeof message.d === 'string') log.handed.push(at() - message.t / 1000);
    return value;
  };
  const plainAtob = window.atob;
  window.atob = function (text) {
    if (text.length > 512) log.arrive.push(at());
    return plainAtob.call(window, text);
  };
  const Decoder = window.VideoDecoder;
  if (Decoder) {
    window.VideoDecoder = class extends Decoder {
      constructor(init) {
        super({ ...init, output: (frame) => { log.output.push([at(), frame.timestamp]); init.output(frame); } });
      }
      configure(config) {
        log.config = JSON.stringify(config);
        return super.configure(config);
      }
      decode(chunk) {
        log.decode.push([at(), chunk.timestamp, chunk.type, this.decodeQueueSize, chunk.byteLength]);
        return super.decode(chunk);
      }
    };
  }
  const write = WritableStreamDefaultWriter.prototype.write;
  WritableStreamDefaultWriter.prototype.write = function (chunk) {
    if (typeof VideoFrame === 'function' && chunk instanceof VideoFrame) log.write.push([at(), chunk.timestamp]);
    return write.call(this, chunk);
  };
  return true;
})()`;

interface StageLog {
  arrive: number[];
  decode: [number, number, string, number, number][];
  output: [number, number][];
  write: [number, number][];
  /** Per frame message: its arrival at the page minus the host's time of its encoding. */
  handed: number[];
  config?: string;
}

export interface StageSample {
  arrive: number;
  decodeCall: number;
  output: number;
  write: number;
  received: number | null;
  shown: number;
  queue: number;
  framesBetween: number;
  /** Frames written to the track from the paint until the watcher showed it, and the last one's time. */
  writes: number;
  lastWrite: number | null;
}

export interface StageRecorder {
  /** After one sample: the stages of the first frame the sharer page got after `painted`. */
  record(painted: number, shown: number, receivedAtWatcher: number | null): Promise<void>;
  summary(): string;
}

export async function stageRecorder(evaluate: (expression: string) => Promise<unknown>): Promise<StageRecorder> {
  const offset = await clockOffset(evaluate);
  const samples: StageSample[] = [];
  const handed: number[] = [];
  let config = '';
  return {
    async record(painted, shown, received) {
      const log = (await evaluate(
        '(() => { const l = window.__nvStages; const copy = JSON.parse(JSON.stringify(l)); l.arrive.length = 0; l.decode.length = 0; l.output.length = 0; l.write.length = 0; l.handed.length = 0; return copy; })()',
      )) as StageLog;
      config = log.config ?? config;
      handed.push(...log.handed);
      const since = painted + offset;
      const arrive = log.arrive.find((time) => time >= since);
      const decoded = log.decode.find(([time]) => time >= since);
      if (arrive === undefined || !decoded) return;
      const output = log.output.find(([, timestamp]) => timestamp === decoded[1]);
      // The track's frames carry timestamps of their own: the first write after that output.
      const written = output && log.write.find(([time]) => time >= output[0]);
      if (!output || !written) return;
      const shownAt = shown + offset;
      const writesBefore = log.write.filter(([time]) => time >= since && time <= shownAt).map(([time]) => time - since);
      samples.push({
        arrive: arrive - since,
        decodeCall: decoded[0] - since,
        output: output[0] - since,
        write: written[0] - since,
        received: received === null ? null : received + offset - since,
        shown: shownAt - since,
        queue: decoded[3],
        framesBetween: log.decode.filter(([time]) => time >= since && time <= shownAt).length,
        writes: writesBefore.length,
        lastWrite: writesBefore.length > 0 ? Math.max(...writesBefore) : null,
      });
    },
    summary() {
      const values = (from: StageSample[], pick: (sample: StageSample) => number | null) =>
        from.map(pick).filter((value): value is number => value !== null);
      const figure = (pick: (sample: StageSample) => number | null) => {
        const picked = values(samples, pick);
        return `${percentile(picked, 0.5).toFixed(1)}/${percentile(picked, 0.95).toFixed(1)}`;
      };
      const slowest = [...samples].sort((a, b) => b.shown - a.shown).slice(0, Math.max(1, Math.round(samples.length / 10)));
      const slowMean = (pick: (sample: StageSample) => number | null) => {
        const picked = values(slowest, pick);
        return (picked.reduce((sum, value) => sum + value, 0) / picked.length).toFixed(1);
      };
      const quickest = Math.min(...handed);
      const strays = handed.map((value) => value - quickest);
      return (
        `stages after the paint, p50/p95 ms (n=${samples.length}, decoder ${config}): ` +
        `first frame message over 384 bytes at the page ${figure((s) => s.arrive)}, first decode() called ${figure((s) => s.decodeCall)}, ` +
        `decoder output ${figure((s) => s.output)}, written to the track ${figure((s) => s.write)}, ` +
        `received at the watcher ${figure((s) => s.received)}, shown ${figure((s) => s.shown)}; ` +
        `decode queue at input ${figure((s) => s.queue)}, frames decoded until shown ${figure((s) => s.framesBetween)}; ` +
        `the slowest tenth, mean ms: first frame message ${slowMean((s) => s.arrive)}, written ${slowMean((s) => s.write)}, ` +
        `received at the watcher ${slowMean((s) => s.received)}, shown ${slowMean((s) => s.shown)}, ` +
        `frames written until shown ${slowMean((s) => s.writes)}, the last at ${slowMean((s) => s.lastWrite)}; ` +
        `host encoder -> page, ms over the quickest of ${strays.length} messages, p50/p95/max ` +
        `${percentile(strays, 0.5).toFixed(1)}/${percentile(strays, 0.95).toFixed(1)}/${percentile(strays, 1).toFixed(1)}`
      );
    },
  };
}
