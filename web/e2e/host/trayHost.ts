import { spawn, type ChildProcess } from 'node:child_process';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { REPO } from './hostProcess';

// A notification area for the host under test: a private session bus with the stand-in
// status-notifier watcher (host/tests/framework/tray_host.cpp) on it. A host launched with
// `env` puts its tray icon there, and `ask` plays the user on that icon.

export const TRAY_HOST = process.env.NUVIK_TRAY_HOST ?? join(REPO, 'build/host/tray_host');

export interface MenuItem {
  id: number;
  label: string;
  enabled: boolean;
}

export interface TrayHost {
  /** The environment that puts a host on this notification area's bus. */
  env: Record<string, string>;
  /** The bus name of the first icon that registered. */
  item: Promise<string>;
  ask: (request: string) => Promise<Record<string, unknown>>;
  menu: () => Promise<MenuItem[]>;
  /** Chooses the menu item with this label; the quit item's answer may never come. */
  choose: (label: string) => Promise<Record<string, unknown>>;
  close: () => void;
}

function lines(child: ChildProcess, onLine: (line: string) => void): void {
  if (child.stdout) createInterface({ input: child.stdout }).on('line', onLine);
}

export async function startTrayHost(): Promise<TrayHost> {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise<string>((done) => lines(bus, done));
  const standIn = spawn(TRAY_HOST, [], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const answers: Array<(answer: Record<string, unknown>) => void> = [];
  let ready: () => void = () => {};
  let registered: (service: string) => void = () => {};
  const item = new Promise<string>((done) => (registered = done));
  const started = new Promise<void>((done) => (ready = done));
  lines(standIn, (line) => {
    const message = JSON.parse(line) as Record<string, unknown>;
    if (message.ready) ready();
    else if (typeof message.item === 'string') registered(message.item);
    else answers.shift()?.(message);
  });
  await started;

  const ask = (request: string) =>
    new Promise<Record<string, unknown>>((done) => {
      answers.push(done);
      standIn.stdin?.write(`${request}\n`);
    });
  const menu = async () => (await ask('menu')).menu as MenuItem[];
  return {
    env: { DBUS_SESSION_BUS_ADDRESS: address },
    item,
    ask,
    menu,
    choose: async (label) => {
      const chosen = (await menu()).find((entry) => entry.label === label);
      if (!chosen) throw new Error(`no menu item ${label}`);
      return ask(`click ${chosen.id}`);
    },
    close: () => {
      standIn.kill();
      bus.kill();
    },
  };
}
