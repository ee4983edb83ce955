import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

// A few real H.264 access units (Annex-B, as the host's encoder sends them) and a JPEG
// thumbnail, made with ffmpeg's test pattern when a suite starts.

export interface AccessUnit {
  key: boolean;
  bytes: Buffer;
}

export interface ShareClip {
  width: number;
  height: number;
  units: AccessUnit[];
  thumbnail: string;
}

const NAL_ACCESS_UNIT_DELIMITER = 9;
const NAL_IDR_SLICE = 5;

/** Where each NAL unit starts (after its start code) in an Annex-B stream. */
function nalStarts(stream: Buffer): number[] {
  const starts: number[] = [];
  for (let index = 0; index + 3 <= stream.length; index += 1) {
    if (stream[index] === 0 && stream[index + 1] === 0 && stream[index + 2] === 1) {
      starts.push(index + 3);
      index += 2;
    }
  }
  return starts;
}

/** Splits a stream written with access unit delimiters into its access units. */
export function splitAccessUnits(stream: Buffer): AccessUnit[] {
  const units: AccessUnit[] = [];
  let begin = -1;
  let key = false;
  const finish = (end: number) => {
    if (begin >= 0) units.push({ key, bytes: stream.subarray(begin, end) });
  };
  for (const start of nalStarts(stream)) {
    const type = stream[start]! & 0x1f;
    // The unit begins at its start code, four bytes when a zero byte leads it.
    const codeStart = start >= 4 && stream[start - 4] === 0 ? start - 4 : start - 3;
    if (type === NAL_ACCESS_UNIT_DELIMITER) {
      finish(codeStart);
      begin = codeStart;
      key = false;
    } else if (type === NAL_IDR_SLICE) {
      key = true;
    }
  }
  finish(stream.length);
  return units;
}

export function makeShareClip(width = 320, height = 240, frames = 30): ShareClip {
  const folder = mkdtempSync(path.join(tmpdir(), 'nuvik-share-clip-'));
  try {
    const clipPath = path.join(folder, 'clip.h264');
    const thumbPath = path.join(folder, 'thumb.jpg');
    const ffmpeg = (args: string[]) => execFileSync('ffmpeg', ['-loglevel', 'error', '-y', ...args], { stdio: 'pipe' });
    ffmpeg([
      '-f', 'lavfi', '-i', `testsrc=size=${width}x${height}:rate=30`, '-frames:v', String(frames),
      '-pix_fmt', 'yuv420p', '-c:v', 'libx264', '-profile:v', 'baseline', '-g', '10', '-x264-params', 'aud=1',
      '-bsf:v', 'h264_mp4toannexb', '-f', 'h264', clipPath,
    ]);
    ffmpeg(['-f', 'lavfi', '-i', 'testsrc=size=256x144', '-frames:v', '1', thumbPath]);
    return {
      width,
      height,
      units: splitAccessUnits(readFileSync(clipPath)),
      thumbnail: `data:image/jpeg;base64,${readFileSync(thumbPath).toString('base64')}`,
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
