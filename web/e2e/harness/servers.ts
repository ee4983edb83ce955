import { spawn, type ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { preview, type PreviewServer } from 'vite';

const here = path.dirname(fileURLToPath(import.meta.url));
export const REPO_ROOT = path.resolve(here, '../../..');
const WEB_ROOT = path.join(REPO_ROOT, 'web');
const DEVSERVER_MAIN = path.join(REPO_ROOT, 'devserver/dist/main.js');

export interface DevServerHandle {
  accountUrl: string;
  messagingUrl: string;
  stop(): Promise<void>;
}

/**
 * Starts the built devserver in test mode and waits for its ready line. Ports are free ones
 * unless given (the host's HTTP scope names the account server's development port); `extraArgs`
 * go on its command line as they are (a relay's --turn-url and --turn-secret).
 */
export async function startDevServer(
  seed: 'demo' | 'empty' = 'demo',
  ports: { account?: number; messaging?: number } = {},
  extraArgs: readonly string[] = [],
): Promise<DevServerHandle> {
  const child = spawn(
    process.execPath,
    [
      DEVSERVER_MAIN,
      '--account-port',
      String(ports.account ?? 0),
      '--messaging-port',
      String(ports.messaging ?? 0),
      '--test-mode',
      '--seed',
      seed,
      ...extraArgs,
    ],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const ready = await readReadyLine(child);
  return {
    accountUrl: ready.accountUrl,
    messagingUrl: ready.messagingUrl,
    stop: () => stopChild(child),
  };
}

function readReadyLine(child: ChildProcess): Promise<{ accountUrl: string; messagingUrl: string }> {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    const fail = (why: string) => {
      lines.close();
      reject(new Error(`devserver did not start: ${why}`));
    };
    const timer = setTimeout(() => fail('no ready line within 15 s'), 15_000);
    child.once('exit', (code) => fail(`exited with ${code}`));
    lines.once('line', (line) => {
      clearTimeout(timer);
      lines.close();
      try {
        resolve(JSON.parse(line) as { accountUrl: string; messagingUrl: string });
      } catch {
        fail(`unexpected output ${JSON.stringify(line)}`);
      }
    });
  });
}

function stopChild(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', () => resolve());
    child.kill('SIGTERM');
  });
}

export interface PageServerHandle {
  url: string;
  stop(): Promise<void>;
}

// NUVIK_WEB_DIST names another build of the page, so a run is not disturbed by a rebuild of
// web/dist for another purpose.
const WEB_DIST = process.env.NUVIK_WEB_DIST ? path.resolve(process.env.NUVIK_WEB_DIST) : path.join(WEB_ROOT, 'dist');

/** Serves a built page (web/dist unless NUVIK_WEB_DIST or `outDir` says otherwise) on a free loopback port. */
export async function startPageServer(outDir = WEB_DIST): Promise<PageServerHandle> {
  const server: PreviewServer = await preview({
    root: WEB_ROOT,
    configFile: false,
    logLevel: 'silent',
    build: { outDir },
    preview: { host: '127.0.0.1', port: 0, strictPort: false },
  });
  const address = server.httpServer.address();
  if (address === null || typeof address === 'string') throw new Error('page server has no port');
  return {
    url: `http://127.0.0.1:${address.port}`,
    stop: () => server.close(),
  };
}
