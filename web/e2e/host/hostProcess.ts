import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import WebSocket from 'ws';
import { AWAITED_KINDS, motionAtRest, type SettleOptions } from '../harness/settled';

// Runs a host binary with its DevTools endpoint on 127.0.0.1 and drives its page over raw
// page-level CDP. Under a bare environment it wraps the binary in xvfb-run and
// dbus-run-session, as the test command does. The host runs on X11 unless the caller's
// environment names another platform (QT_QPA_PLATFORM=wayland inside a Wayland session).

export const REPO = resolve(import.meta.dirname, '../../..');
export const HOST_BINARY = process.env.NUVIK_HOST_BINARY ?? join(REPO, 'build/host/nuvik');
// A small application on the framework (host/tests/framework/channel_probe.cpp).
export const CHANNEL_PROBE = process.env.NUVIK_CHANNEL_PROBE ?? join(REPO, 'build/host/channel_probe');

// The engine takes no port 0 for its DevTools endpoint ("Invalid port given for the inspector
// server"), so the port is chosen here, and between the choice and the engine's bind another
// process may take it: the engine then starts without an endpoint ("Cannot start http server
// for devtools"). Ports from below the system's ephemeral range are never handed out to the
// outgoing connections of the processes around (browsers, servers and hosts of other suites);
// and a host whose bind failed all the same is started again on another port.
const EPHEMERAL_LOW = (() => {
  try {
    return Number(readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/)[0]) || 32768;
  } catch {
    return 32768;
  }
})();

function portIsFree(port: number): Promise<boolean> {
  return new Promise((done) => {
    const server = createServer();
    server.once('error', () => done(false));
    server.listen(port, '127.0.0.1', () => server.close(() => done(true)));
  });
}

async function devToolsPort(): Promise<number> {
  const low = Math.max(1024, EPHEMERAL_LOW - 16384);
  for (;;) {
    const port = low + Math.floor(Math.random() * (EPHEMERAL_LOW - low));
    if (await portIsFree(port)) return port;
  }
}

const DEVTOOLS_LISTENING = /DevTools listening on ws:\/\/127\.0\.0\.1:(\d+)\//;
const DEVTOOLS_REFUSED = 'Cannot start http server for devtools';
const DEVTOOLS_STARTS = 3;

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
  const dataHome = options.dataHome ?? mkdtempSync(join(tmpdir(), 'nuvik-e2e-'));
  for (let start = 1; ; start += 1) {
    const host = spawnHost(await devToolsPort(), dataHome, options);
    const endpoint = await host.endpoint;
    if (endpoint !== 'taken' || start === DEVTOOLS_STARTS) return host;
    // Taken between the choice and the bind: this start has no endpoint, so it goes.
    host.kill();
    await host.exited;
  }
}

function spawnHost(
  port: number,
  dataHome: string,
  options: { binary?: string; env?: Record<string, string> },
): HostProcess & { endpoint: Promise<'listening' | 'taken' | 'unknown'> } {
  const env = { ...process.env, ...options.env };
  const platform = options.env?.QT_QPA_PLATFORM ?? 'xcb';
  const binary = options.binary ?? HOST_BINARY;
  const command: string[] = [];
  if (platform === 'xcb' && !env.DISPLAY) command.push('xvfb-run', '-a');
  if (!env.DBUS_SESSION_BUS_ADDRESS) command.push('dbus-run-session', '--');
  command.push(binary);
  const [program, ...args] = command as [string, ...string[]];
  const child = spawn(program, args, {
    env: {
      ...env,
      QT_QPA_PLATFORM: platform,
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      // The caller's engine flags come on top of the ones every host check runs with.
      QTWEBENGINE_CHROMIUM_FLAGS: ['--disable-gpu', options.env?.QTWEBENGINE_CHROMIUM_FLAGS].filter(Boolean).join(' '),
      XDG_DATA_HOME: dataHome,
    },
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true,
  });
  let stderr = '';
  const exited = new Promise<number | null>((done) => child.on('exit', (code) => done(code)));
  // The engine says on standard error whether its endpoint listens on this port; a start
  // that says neither within the page's wait is left to fail there, with its output.
  const endpoint = new Promise<'listening' | 'taken' | 'unknown'>((done) => {
    const timer = setTimeout(() => done('unknown'), 20_000);
    const told = (answer: 'listening' | 'taken' | 'unknown') => {
      clearTimeout(timer);
      done(answer);
    };
    child.stderr?.on('data', (chunk: Buffer) => {
      stderr += chunk.toString('utf8');
      const listening = DEVTOOLS_LISTENING.exec(stderr);
      if (listening) told(Number(listening[1]) === port ? 'listening' : 'unknown');
      else if (stderr.includes(DEVTOOLS_REFUSED)) told('taken');
    });
    void exited.then(() => told('unknown'));
  });
  return {
    child,
    port,
    dataHome,
    stderr: () => stderr,
    exited,
    endpoint,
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

/** A promise that gives up at the deadline, so that no step of connecting outlasts the wait. */
function byDeadline<T>(promise: Promise<T>, deadline: number, what: string): Promise<T> {
  return new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error(`${what}: no answer`)), Math.max(0, deadline - Date.now()));
    promise.then(
      (value) => (clearTimeout(timer), done(value)),
      (error: unknown) => (clearTimeout(timer), fail(error)),
    );
  });
}

async function connectPage(port: number, urlPrefix: string, timeoutMs = 20_000): Promise<CdpPage> {
  const deadline = Date.now() + timeoutMs;
  let last = 'the endpoint never answered';
  for (;;) {
    try {
      const reply = await fetch(`http://127.0.0.1:${port}/json/list`, { signal: AbortSignal.timeout(Math.max(1, deadline - Date.now())) });
      const targets = (await reply.json()) as Target[];
      const page = targets.find((t) => t.type === 'page' && t.url.startsWith(urlPrefix));
      last = `its targets were ${JSON.stringify(targets.map((t) => `${t.type} ${t.url}`))}`;
      if (page) {
        const connected = await byDeadline(CdpPage.connect(page.webSocketDebuggerUrl), deadline, 'connecting to the page');
        if (await connected.waitForBridge(deadline)) return connected;
        connected.close();
        last = `the page ${page.url} had no bridge`;
      }
    } catch (error) {
      // not listening yet, or the page went away while connecting
      last = String(error);
    }
    if (Date.now() > deadline) throw new Error(`no page ${urlPrefix} on port ${port} (${last})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export class CdpPage {
  private nextId = 1;
  private readonly pending = new Map<number, { done: (message: Record<string, unknown>) => void; fail: (error: Error) => void }>();
  private readonly listeners = new Set<(message: Record<string, unknown>) => void>();
  /** Requests of the kinds a settled page waits on, by id, from the connection on. */
  private readonly inFlight = new Map<string, string>();

  private constructor(private readonly socket: WebSocket) {
    socket.on('message', (data) => {
      const message = JSON.parse(data.toString()) as Record<string, unknown>;
      const id = message.id as number | undefined;
      if (id !== undefined && this.pending.has(id)) {
        this.pending.get(id)?.done(message);
        this.pending.delete(id);
      } else {
        this.listeners.forEach((listener) => listener(message));
      }
    });
    // A page that went away answers nothing more: its calls fail instead of waiting for good.
    socket.on('close', () => {
      const gone = [...this.pending.values()];
      this.pending.clear();
      gone.forEach(({ fail }) => fail(new Error('the DevTools connection closed')));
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
    return new Promise((done, fail) => {
      if (this.socket.readyState !== WebSocket.OPEN) {
        fail(new Error(`${method}: the DevTools connection is closed`));
        return;
      }
      const id = this.nextId++;
      this.pending.set(id, { done, fail });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  /** Calls `listener` with every event of these methods until the returned function is called. */
  on(methods: readonly string[], listener: (message: Record<string, unknown>) => void): () => void {
    const filtered = (message: Record<string, unknown>) => {
      if (methods.includes(message.method as string)) listener(message);
    };
    this.listeners.add(filtered);
    return () => this.listeners.delete(filtered);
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
    // A document that went away meanwhile answers a protocol error, not a value.
    if (reply.error) throw new Error(`Runtime.evaluate: ${JSON.stringify(reply.error)}`);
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
