import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import WebSocket from 'ws';
import { AWAITED_KINDS, motionAtRest, type SettleOptions } from '../harness/settled';

// Runs a host binary with its DevTools endpoint on 127.0.0.1 and drives its page over raw
// page-level CDP. Under a bare environment it wraps the binary in xvfb-run and
// dbus-run-session, as the test command does.

export const REPO = resolve(import.meta.dirname, '../../..');
export const HOST_BINARY = process.env.NUVIK_HOST_BINARY ?? join(REPO, 'build/host/nuvik');
// A small application on the framework (host/tests/framework/channel_probe.cpp).
export const CHANNEL_PROBE = process.env.NUVIK_CHANNEL_PROBE ?? join(REPO, 'build/host/channel_probe');

async function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => done(typeof address === 'object' && address ? address.port : 0));
    });
  });
}

export interface HostProcess {
  child: ChildProcess;
  port: number;
  dataHome: string;
  stderr: () => string;
  exited: Promise<number | null>;
  page: (urlPrefix?: string) => Promise<CdpPage>;
  kill: () => void;
}

export async function launchHost(
  options: { binary?: string; dataHome?: string; env?: Record<string, string> } = {},
): Promise<HostProcess> {
  const env = { ...process.env, ...options.env };
  const port = await freePort();
  const dataHome = options.dataHome ?? mkdtempSync(join(tmpdir(), 'nuvik-e2e-'));
  const binary = options.binary ?? HOST_BINARY;
  const command: string[] = [];
  if (!env.DISPLAY) command.push('xvfb-run', '-a');
  if (!env.DBUS_SESSION_BUS_ADDRESS) command.push('dbus-run-session', '--');
  command.push(binary);
  const [program, ...args] = command as [string, ...string[]];
  const child = spawn(program, args, {
    env: {
      ...env,
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
      QT_QPA_PLATFORM: 'xcb',
      XDG_DATA_HOME: dataHome,
    },
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true,
  });
  let stderr = '';
  child.stderr?.on('data', (chunk: Buffer) => (stderr += chunk.toString('utf8')));
  const exited = new Promise<number | null>((done) => child.on('exit', (code) => done(code)));
  return {
    child,
    port,
    dataHome,
    stderr: () => stderr,
    exited,
    page: (urlPrefix = 'nuvik://localhost/') =>
      connectPage(port, urlPrefix).catch((error: Error) => {
        // Say how the host fared, or a start that failed reads like a slow one.
        const state = child.exitCode === null && child.signalCode === null ? 'still running' : `ended (${child.exitCode ?? child.signalCode})`;
        throw new Error(`${error.message}; the host is ${state}; its last output:\n${stderr.slice(-4000)}`);
      }),
    kill: () => {
      if (child.pid !== undefined && child.exitCode === null) {
        try {
          process.kill(-child.pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }
    },
  };
}

interface Target {
  type: string;
  url: string;
  webSocketDebuggerUrl: string;
}

async function connectPage(port: number, urlPrefix: string, timeoutMs = 20_000): Promise<CdpPage> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const targets = (await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()) as Target[];
      const page = targets.find((t) => t.type === 'page' && t.url.startsWith(urlPrefix));
      if (page) {
        const connected = await CdpPage.connect(page.webSocketDebuggerUrl);
        if (await connected.waitForBridge(deadline)) return connected;
        connected.close();
      }
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`no page ${urlPrefix} on port ${port}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export class CdpPage {
  private nextId = 1;
  private readonly pending = new Map<number, (message: Record<string, unknown>) => void>();
  private readonly listeners = new Set<(message: Record<string, unknown>) => void>();
  /** Requests of the kinds a settled page waits on, by id, from the connection on. */
  private readonly inFlight = new Map<string, string>();

  private constructor(private readonly socket: WebSocket) {
    socket.on('message', (data) => {
      const message = JSON.parse(data.toString()) as Record<string, unknown>;
      const id = message.id as number | undefined;
      if (id !== undefined && this.pending.has(id)) {
        this.pending.get(id)?.(message);
        this.pending.delete(id);
      } else {
        this.listeners.forEach((listener) => listener(message));
      }
    });
  }

  static async connect(url: string): Promise<CdpPage> {
    const socket = new WebSocket(url);
    await new Promise((done, fail) => {
      socket.once('open', done);
      socket.once('error', fail);
    });
    const page = new CdpPage(socket);
    page.listeners.add((message) => page.countRequest(message));
    await page.send('Network.enable');
    return page;
  }

  private countRequest(message: Record<string, unknown>): void {
    const params = message.params as { requestId?: string; type?: string; request?: { url?: string } } | undefined;
    if (params?.requestId === undefined) return;
    if (message.method === 'Network.requestWillBeSent') {
      if (AWAITED_KINDS.has((params.type ?? '').toLowerCase())) this.inFlight.set(params.requestId, params.request?.url ?? '');
    } else if (message.method === 'Network.loadingFinished' || message.method === 'Network.loadingFailed') {
      this.inFlight.delete(params.requestId);
    }
  }

  /** Waits until nothing that will end still moves and no request is in flight, over two frames. */
  async settled({ requests = true, timeout = 15_000 }: SettleOptions = {}): Promise<void> {
    const deadline = Date.now() + timeout;
    for (;;) {
      while (requests && this.inFlight.size > 0) {
        if (Date.now() > deadline) {
          throw new Error(`the host's page did not settle within ${timeout} ms: still waiting on ${[...this.inFlight.values()].join(', ')}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
      const moving = await this.evaluate<string[]>(`(${motionAtRest.toString()})(${Math.max(0, deadline - Date.now())})`);
      if (moving.length > 0) throw new Error(`the host's page did not settle within ${timeout} ms: still moving ${moving.join('; ')}`);
      if (!requests || this.inFlight.size === 0) return;
    }
  }

  send(method: string, params: Record<string, unknown> = {}): Promise<Record<string, unknown>> {
    return new Promise((done) => {
      const id = this.nextId++;
      this.pending.set(id, done);
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  waitForEvent(method: string, timeoutMs = 10_000): Promise<Record<string, unknown>> {
    return new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error(`no ${method}`)), timeoutMs);
      const listener = (message: Record<string, unknown>) => {
        if (message.method !== method) return;
        clearTimeout(timer);
        this.listeners.delete(listener);
        done(message);
      };
      this.listeners.add(listener);
    });
  }

  /** Waits until the application document with its bridge is in place. */
  async waitForBridge(deadline: number): Promise<boolean> {
    while (Date.now() < deadline) {
      const ready = await this.evaluate<boolean>(
        "location.protocol === 'nuvik:' && typeof window.__NUVIK_HOST__ === 'object' && document.readyState !== 'loading'",
      ).catch(() => false);
      if (ready) return true;
      await new Promise((r) => setTimeout(r, 100));
    }
    return false;
  }

  /** Reloads the page with a script that runs before the page's own in every new document. */
  async reloadWith(source: string): Promise<void> {
    await this.send('Page.enable');
    await this.send('Page.addScriptToEvaluateOnNewDocument', { source });
    const loaded = this.waitForEvent('Page.loadEventFired', 20_000);
    await this.send('Page.reload');
    await loaded;
    await this.waitForBridge(Date.now() + 20_000);
  }

  /** Evaluates an expression (promises awaited) and returns its JSON value. */
  async evaluate<T = unknown>(expression: string): Promise<T> {
    const reply = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    const result = reply.result as { result?: { value?: T }; exceptionDetails?: unknown } | undefined;
    if (result?.exceptionDetails) throw new Error(JSON.stringify(result.exceptionDetails));
    return result?.result?.value as T;
  }

  /** The host's answer to a command: {ok, value} or {ok: false, error}. */
  invoke(cmd: string, args: unknown = {}): Promise<{ ok: boolean; value?: unknown; error?: unknown }> {
    return this.evaluate(
      `window.__NUVIK_HOST__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})` +
        `.then(value => ({ ok: true, value }), error => ({ ok: false, error }))`,
    );
  }

  close(): void {
    this.socket.close();
  }
}
