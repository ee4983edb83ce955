import { spawn } from 'node:child_process';
import { appendFileSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { SwayIpc } from './swayIpc';

// A headless Wayland desktop of a check's own (scripts/wayland-session.sh, with its pointer):
// sway with XWayland, swaybar's notification area, the desktop portal, on a private bus; a
// second output, or no portal at all, where a check asks for them. The session's command
// reports what a program needs to run there, then waits for the exit code to end with. The
// check plays the user through sway's seat and reads the windows as sway lays them out.

const SCRIPT = resolve(import.meta.dirname, '../../../scripts/wayland-session.sh');
const REPORTED = [
  'WAYLAND_DISPLAY',
  'DISPLAY',
  'XDG_RUNTIME_DIR',
  'XDG_SESSION_TYPE',
  'XDG_CURRENT_DESKTOP',
  'DBUS_SESSION_BUS_ADDRESS',
  'SWAYSOCK',
] as const;
const REPORT = `printf "%s\\n" ${REPORTED.map((name) => `"\${${name}:-}"`).join(' ')}; read -r code; exit "$code"`;

/** A window as sway shows it, in layout pixels; `content` is the client's own area. */
export interface SwayWindow {
  pid: number;
  shell: string;
  /** The X window of an XWayland client. */
  xid?: number;
  floating: boolean;
  focused: boolean;
  visible: boolean;
  urgent: boolean;
  content: { x: number; y: number; width: number; height: number };
}

export interface WaylandSession {
  /** What a program needs to run on this desktop. */
  env: Record<(typeof REPORTED)[number], string>;
  runtimeDir: string;
  /** Runs a sway command (or `-t QUERY`) and resolves with its reply. */
  sway: (...args: string[]) => Promise<unknown>;
  /** The output the desktop's screen-cast dialog answers with; '' is the user cancelling it. */
  setCastChoice: (output: string) => void;
  /** Puts the seat's pointer at layout pixel x, y, as a pointer device's own motion. */
  pointTo: (x: number, y: number) => Promise<void>;
  press: () => Promise<void>;
  release: () => Promise<void>;
  /** The window of process `pid`, or null while sway shows none. */
  windowOf: (pid: number) => Promise<SwayWindow | null>;
  /** Ends the session's command with `code`; resolves with the script's own exit code. */
  end: (code?: number) => Promise<number | null>;
}

interface TreeNode {
  type: string;
  pid?: number;
  shell?: string;
  window?: number;
  focused: boolean;
  visible?: boolean;
  urgent: boolean;
  rect: { x: number; y: number; width: number; height: number };
  window_rect: { x: number; y: number; width: number; height: number };
  nodes: TreeNode[];
  floating_nodes: TreeNode[];
}

function findWindow(node: TreeNode, pid: number): SwayWindow | null {
  if (node.pid === pid) {
    return {
      pid,
      shell: node.shell ?? '',
      xid: node.window ?? undefined,
      floating: node.type === 'floating_con',
      focused: node.focused,
      visible: node.visible ?? false,
      urgent: node.urgent,
      content: {
        x: node.rect.x + node.window_rect.x,
        y: node.rect.y + node.window_rect.y,
        width: node.window_rect.width,
        height: node.window_rect.height,
      },
    };
  }
  for (const child of [...node.nodes, ...node.floating_nodes]) {
    const found = findWindow(child, pid);
    if (found) return found;
  }
  return null;
}

export interface WaylandSessionOptions {
  /** HEADLESS-2 beside HEADLESS-1. */
  outputs?: 1 | 2;
  /** False: a desktop without the portal. */
  portal?: boolean;
}

export async function startWaylandSession({ outputs = 1, portal = true }: WaylandSessionOptions = {}): Promise<WaylandSession> {
  const options = ['--pointer', '--outputs', String(outputs), ...(portal ? [] : ['--no-portal'])];
  const child = spawn(SCRIPT, [...options, '--', 'bash', '-c', REPORT], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise<number | null>((done) => child.on('exit', (code) => done(code)));
  const report: string[] = [];
  for await (const line of createInterface({ input: child.stdout })) {
    report.push(line);
    if (report.length === REPORTED.length) break;
  }
  let ipc: SwayIpc | null = null;
  const end = (code = 0) => {
    ipc?.close();
    child.stdin.end(`${code}\n`);
    return exited;
  };
  const env = Object.fromEntries(REPORTED.map((name, index) => [name, report[index] ?? ''])) as WaylandSession['env'];
  if (!env.WAYLAND_DISPLAY || !env.SWAYSOCK || !env.DBUS_SESSION_BUS_ADDRESS) {
    await end(1);
    throw new Error(`the Wayland session did not start: ${JSON.stringify(report)}`);
  }
  try {
    ipc = await SwayIpc.open(env.SWAYSOCK);
  } catch (error) {
    await end(1);
    throw error;
  }
  const connection = ipc;
  // A command sway refuses fails, as swaymsg's does.
  const sway = async (...args: string[]) => {
    const reply = await connection.request(...args);
    const outcomes = args[0] !== '-t' && Array.isArray(reply) ? (reply as { success?: boolean }[]) : [];
    const refused = outcomes.find((outcome) => outcome.success === false);
    if (refused) throw new Error(`sway refused ${JSON.stringify(args.join(' '))}: ${JSON.stringify(refused)}`);
    return reply;
  };
  // sway turns `cursor set` into no motion of a window being moved, so the pointer device
  // itself moves; a press through the seat comes with the serial a move or resize needs.
  const pointerCommand = (line: string) => appendFileSync(join(env.XDG_RUNTIME_DIR, 'pointer'), `${line}\n`);
  return {
    env,
    runtimeDir: env.XDG_RUNTIME_DIR,
    sway,
    setCastChoice: (output) => writeFileSync(join(env.XDG_RUNTIME_DIR, 'cast-choice'), output ? `${output}\n` : ''),
    pointTo: async (x, y) => pointerCommand(`move ${Math.round(x)} ${Math.round(y)}`),
    press: async () => void (await sway('seat', '-', 'cursor', 'press', 'button1')),
    release: async () => void (await sway('seat', '-', 'cursor', 'release', 'button1')),
    windowOf: async (pid) => findWindow((await sway('-t', 'get_tree')) as TreeNode, pid),
    end,
  };
}

/** The programs alive whose environment names this runtime folder, by their command names. */
export function processesOf(runtimeDir: string): string[] {
  const read = (pid: string, file: string) => {
    try {
      return readFileSync(`/proc/${pid}/${file}`, 'latin1');
    } catch {
      return '';
    }
  };
  return readdirSync('/proc')
    .filter((pid) => /^\d+$/.test(pid) && read(pid, 'environ').split('\0').includes(`XDG_RUNTIME_DIR=${runtimeDir}`))
    .map((pid) => read(pid, 'comm').trim())
    .filter((name) => name !== '')
    .sort();
}
