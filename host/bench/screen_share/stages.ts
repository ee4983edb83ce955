import { clockOffset, percentile } from './sampling';

// Where the host's share spends the time from a paint to the watcher's picture: the sharer
// page's frame arrival, decoder input and output, and the write into the generated track, then
// the watcher's receipt of the frame that showed the paint. Installed into the host page
// before the share starts. Each figure counts from the paint, on the sharer page's clock; the
// page's stages are those of the first frame after the paint (a paint can span a few frames).

export const STAGE_PROBE = `(() => {
  const log = (window.__nvStages = { arrive: [], decode: [], output: [], write: [] });
  const at = () => performance.timeOrigin + performance.now();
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
}

export interface StageRecorder {
  /** After one sample: the stages of the first frame the sharer page got after `painted`. */
  record(painted: number, shown: number, receivedAtWatcher: number | null): Promise<void>;
  summary(): string;
}

export async function stageRecorder(evaluate: (expression: string) => Promise<unknown>): Promise<StageRecorder> {
  const offset = await clockOffset(evaluate);
  const samples: StageSample[] = [];
  let config = '';
  return {
    async record(painted, shown, received) {
      const log = (await evaluate(
        '(() => { const l = window.__nvStages; const copy = JSON.parse(JSON.stringify(l)); l.arrive.length = 0; l.decode.length = 0; l.output.length = 0; l.write.length = 0; return copy; })()',
      )) as StageLog;
      config = log.config ?? config;
      const since = painted + offset;
      const arrive = log.arrive.find((time) => time >= since);
      const decoded = log.decode.find(([time]) => time >= since);
      if (arrive === undefined || !decoded) return;
      const output = log.output.find(([, timestamp]) => timestamp === decoded[1]);
      // The track's frames carry timestamps of their own: the first write after that output.
      const written = output && log.write.find(([time]) => time >= output[0]);
      if (!output || !written) return;
      const shownAt = shown + offset;
      samples.push({
        arrive: arrive - since,
        decodeCall: decoded[0] - since,
        output: output[0] - since,
        write: written[0] - since,
        received: received === null ? null : received + offset - since,
        shown: shownAt - since,
        queue: decoded[3],
        framesBetween: log.decode.filter(([time]) => time >= since && time <= shownAt).length,
      });
    },
    summary() {
      const figure = (pick: (sample: StageSample) => number | null) => {
        const values = samples.map(pick).filter((value): value is number => value !== null);
        return `${percentile(values, 0.5).toFixed(1)}/${percentile(values, 0.95).toFixed(1)}`;
      };
      return (
        `stages after the paint, p50/p95 ms (n=${samples.length}, decoder ${config}): ` +
        `first frame message over 384 bytes at the page ${figure((s) => s.arrive)}, first decode() called ${figure((s) => s.decodeCall)}, ` +
        `decoder output ${figure((s) => s.output)}, written to the track ${figure((s) => s.write)}, ` +
        `received at the watcher ${figure((s) => s.received)}, shown ${figure((s) => s.shown)}; ` +
        `decode queue at input ${figure((s) => s.queue)}, frames decoded until shown ${figure((s) => s.framesBetween)}`
      );
    },
  };
}
