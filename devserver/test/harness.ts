// Starts both servers on free ports for one test file and offers the calls tests repeat.
import { afterAll, beforeAll, beforeEach } from 'vitest';
import WebSocket from 'ws';
import { startDevServer, type DevServer, type DevServerOptions } from '../src/index.js';

export interface Harness {
  server: DevServer;
}

/** Servers for the whole file; in test mode they are reset before every test. */
export function useDevServer(options: DevServerOptions = {}): Harness {
  const harness = {} as Harness;
  beforeAll(async () => {
    harness.server = await startDevServer({ accountPort: 0, messagingPort: 0, ...options });
  });
  afterAll(() => harness.server.close());
  if (options.testMode === true) {
    beforeEach(async () => {
      await control(harness.server.messagingUrl, 'POST', '/__test/reset');
    });
  }
  return harness;
}

export async function control(baseUrl: string, method: string, path: string, body?: unknown): Promise<{ status: number; json: any }> {
  const response = await fetch(baseUrl + path, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, json: text === '' ? undefined : JSON.parse(text) };
}

export async function signIn(server: DevServer, userId: string): Promise<string> {
  const { status, json } = await control(server.accountUrl, 'POST', '/__test/sessions', { userId });
  if (status !== 201) throw new Error(`could not start a session for ${userId}: ${status}`);
  return json.token as string;
}

export function bearer(token: string): Record<string, string> {
  return { Authorization: `Bearer ${token}` };
}

/** A socket client that keeps every message and its close, for awaiting in tests. */
export class TestSocket {
  /** Each frame's JSON, or its text when it is not JSON. */
  readonly messages: unknown[] = [];
  readonly closed: Promise<{ code: number; reason: string }>;
  private readonly socket: WebSocket;
  private waiters: (() => void)[] = [];
  private taken = 0;

  constructor(url: string) {
    this.socket = new WebSocket(url);
    this.socket.on('message', (data) => {
      this.messages.push(parsedOrText(data.toString()));
      const waiters = this.waiters;
      this.waiters = [];
      for (const wake of waiters) wake();
    });
    this.closed = new Promise((resolve) => {
      this.socket.on('close', (code, reason) => resolve({ code, reason: reason.toString() }));
    });
  }

  static async open(server: DevServer, token: string): Promise<TestSocket> {
    const socket = new TestSocket(`${server.messagingUrl.replace(/^http/, 'ws')}/ws?token=${encodeURIComponent(token)}`);
    await new Promise<void>((resolve, reject) => {
      socket.socket.once('open', () => resolve());
      socket.socket.once('error', reject);
    });
    return socket;
  }

  send(value: unknown): void {
    this.socket.send(JSON.stringify(value));
  }

  /** The oldest message not yet taken by an earlier call. */
  async nextMessage(): Promise<unknown> {
    while (this.messages.length <= this.taken) await new Promise<void>((wake) => this.waiters.push(wake));
    return this.messages[this.taken++];
  }

  /** Stops reading from the connection, as a client too busy to take its events. */
  pause(): void {
    this.socket.pause();
  }

  resume(): void {
    this.socket.resume();
  }

  close(): void {
    this.socket.close();
  }

  /** Drops the connection without a closing handshake. */
  terminate(): void {
    this.socket.terminate();
  }
}

function parsedOrText(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

/** A reply's JSON, loosely typed for assertions. */
export async function jsonOf(response: Response): Promise<any> {
  return response.json();
}
