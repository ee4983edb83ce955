import { execFile, spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { promisify } from 'node:util';

// A virtual desktop of a test's own (scripts/desktop-session.sh, as the suite runs in), for a
// check that stops its keyring or watches it end without disturbing the tests beside it. The
// session's command reports its display, bus, runtime folder and keyring daemon, then waits
// for the exit code to end with.

const SCRIPT = resolve(import.meta.dirname, '../../../scripts/desktop-session.sh');
const REPORT =
  'printf "%s\\n" "$DISPLAY" "$XAUTHORITY" "$DBUS_SESSION_BUS_ADDRESS" "$XDG_RUNTIME_DIR" ' +
  '"$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus ' +
  '--method org.freedesktop.DBus.GetConnectionUnixProcessID org.freedesktop.secrets)"; ' +
  'read -r code; exit "$code"';

const run = promisify(execFile);

export interface DesktopSession {
  /** What a program needs to run on this desktop. */
  env: Record<string, string>;
  runtimeDir: string;
  keyringPid: number;
  /** Ends the session's command with `code`; resolves with the script's own exit code. */
  end: (code?: number) => Promise<number | null>;
}

export async function startDesktopSession(): Promise<DesktopSession> {
  const child = spawn(SCRIPT, ['bash', '-c', REPORT], { stdio: ['pipe', 'pipe', 'ignore'] });
  const exited = new Promise<number | null>((done) => child.on('exit', (code) => done(code)));
  const report: string[] = [];
  for await (const line of createInterface({ input: child.stdout })) {
    report.push(line);
    if (report.length === 5) break;
  }
  const [display = '', xauthority = '', bus = '', runtimeDir = '', owner = ''] = report;
  const keyringPid = Number(/uint32 (\d+)/.exec(owner)?.[1]);
  const end = (code = 0) => {
    child.stdin.end(`${code}\n`);
    return exited;
  };
  if (!display || !bus || !Number.isInteger(keyringPid)) {
    await end(1);
    throw new Error(`the desktop session did not start: ${JSON.stringify(report)}`);
  }
  const env = { DISPLAY: display, XAUTHORITY: xauthority, DBUS_SESSION_BUS_ADDRESS: bus, XDG_RUNTIME_DIR: runtimeDir };
  return { env, runtimeDir, keyringPid, end };
}

/** The keyring daemons alive whose data lives in this runtime folder. */
export function keyringDaemonsOf(runtimeDir: string): number[] {
  const read = (pid: string, file: string) => {
    try {
      return readFileSync(`/proc/${pid}/${file}`, 'latin1').split('\0');
    } catch {
      return [];
    }
  };
  return readdirSync('/proc')
    .filter((pid) => /^\d+$/.test(pid) && (read(pid, 'cmdline')[0] ?? '').endsWith('gnome-keyring-daemon'))
    .filter((pid) => read(pid, 'environ').some((entry) => entry.startsWith(`XDG_DATA_HOME=${join(runtimeDir, '')}`)))
    .map(Number);
}

/** What the keyring holds for the application, as another program on the desktop reads it. */
export async function keyringRecord(env: Record<string, string> = {}): Promise<Record<string, unknown> | null> {
  const { stdout } = await run('secret-tool', ['search', '--all', '--unlock', 'user', 'credentials'], {
    env: { ...process.env, ...env },
  }).catch(() => ({ stdout: '' }));
  const secret = /^secret = (.*)$/m.exec(stdout)?.[1];
  return secret === undefined ? null : (JSON.parse(secret) as Record<string, unknown>);
}
