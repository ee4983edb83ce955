import { closeSync, openSync, readFileSync, rmSync, statSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The development profile's own server ports (127.0.0.1:3010 and 3020) are shared by every host
// check on this machine: a host's first document talks to them before a check points the page at
// its own devserver, and the HTTP plugin's scope admits only 3010, so some checks serve there. A
// returning host whose first document met another check's server on 3010 was told its session
// was unknown and dropped the stored token. Checks of either kind hold these ports in turn.

const LOCK = join(tmpdir(), 'nuvik-host-checks-dev-ports.lock');
const POLL_MS = 50;
// A holder dies between creating the lock and writing its pid only by being killed there.
const UNWRITTEN_STALE_MS = 10_000;

function readLock(): string | null {
  try {
    return readFileSync(LOCK, 'utf8');
  } catch {
    return null;
  }
}

function holderAlive(text: string): boolean {
  const pid = Number(text);
  if (text === '' || !Number.isInteger(pid) || pid <= 0) {
    try {
      return Date.now() - statSync(LOCK).mtimeMs < UNWRITTEN_STALE_MS;
    } catch {
      return false;
    }
  }
  try {
    process.kill(pid, 0);
    return true;
  } catch (failure) {
    return (failure as NodeJS.ErrnoException).code === 'EPERM';
  }
}

function tryTake(): boolean {
  try {
    const fd = openSync(LOCK, 'wx');
    writeSync(fd, String(process.pid));
    closeSync(fd);
    return true;
  } catch (failure) {
    if ((failure as NodeJS.ErrnoException).code !== 'EEXIST') throw failure;
    const text = readLock();
    // Taken from a holder that died: only while it still names that holder.
    if (text !== null && !holderAlive(text) && readLock() === text) rmSync(LOCK, { force: true });
    return false;
  }
}

/** Waits until this worker holds the development ports; `releaseDevPorts` gives them back. */
export async function holdDevPorts(): Promise<void> {
  while (!tryTake()) await new Promise((done) => setTimeout(done, POLL_MS));
}

export function releaseDevPorts(): void {
  if (readLock() === String(process.pid)) rmSync(LOCK, { force: true });
}
