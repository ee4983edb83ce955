import type { Page } from '@playwright/test';

// A stand-in for the desktop host's bridge in plain Chromium. It forwards `sso_http` to the
// devserver with Node's fetch (a page cannot send its own Cookie header or read Set-Cookie),
// keeps the credential store on the Node side and hands its snapshot to every new document,
// as the host does, and records every command the page calls. Tests may answer further
// commands themselves and push messages to the page's channels, as the host's capture does.

export interface CredentialSnapshot {
  token: string | null;
  passwords: Record<string, string>;
  trustCookie: string | null;
}

export interface HostCall {
  cmd: string;
  args: Record<string, unknown>;
}

/** Answers one command for a test; what it returns (or throws) is the host's reply (or refusal). */
export type FakeCommand = (args: Record<string, unknown>) => unknown;

export interface FakeHostOptions {
  /** What the operating-system plugin publishes ("linux" unless given). */
  platform?: string;
  /** Commands answered by the test, by name, before the built-in ones. */
  commands?: Record<string, FakeCommand>;
}

export interface FakeHost {
  /** Every command called so far, in order, across reloads. */
  readonly calls: HostCall[];
  /** The credential store as the page last wrote it. */
  readonly credentials: CredentialSnapshot;
  /** The commands that size and show a window, as "command args" lines. */
  windowCalls(): string[];
  clearCalls(): void;
  /** Sends a message to the page's channel, given as the "__CHANNEL__:<id>" text it passed. */
  send(channel: string, message: unknown): Promise<void>;
}

const CHANNEL_PREFIX = '__CHANNEL__:';

const SIZING_COMMANDS = new Set(['set_resizable', 'set_min_size', 'set_size', 'center', 'show', 'set_focus', 'minimize', 'close']);

// The request headers the host's sign-on proxy forwards; it performs GET and POST only.
const FORWARDED_HEADERS = new Set(['authorization', 'content-type', 'cookie']);

interface SsoRequest {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: string | null;
}

async function ssoHttp(request: SsoRequest) {
  const method = request.method.toUpperCase();
  if (method !== 'GET' && method !== 'POST') throw new Error(`不允许的方法: ${request.method}`);
  const headers = Object.fromEntries(
    Object.entries(request.headers).filter(([name]) => FORWARDED_HEADERS.has(name.toLowerCase())),
  );
  const response = await fetch(request.url, { method, headers, body: request.body ?? undefined, redirect: 'follow' });
  const replyHeaders: Record<string, string> = {};
  response.headers.forEach((value, name) => {
    if (name !== 'set-cookie') replyHeaders[name.toLowerCase()] = value;
  });
  return {
    status: response.status,
    ok: response.ok,
    headers: replyHeaders,
    setCookies: response.headers.getSetCookie(),
    body: await response.text(),
  };
}

function describeArgs(args: Record<string, unknown>): string {
  const { label: _label, ...rest } = args;
  return Object.values(rest).map(String).join(' ');
}

export async function installFakeHost(
  page: Page,
  initial: Partial<CredentialSnapshot> = {},
  options: FakeHostOptions = {},
): Promise<FakeHost> {
  const credentials: CredentialSnapshot = { token: null, passwords: {}, trustCookie: null, ...initial };
  const calls: HostCall[] = [];

  const handOver = () => page.addInitScript((snapshot) => {
    const host = (window as unknown as { __NUVIK_HOST__?: { credentials?: unknown } }).__NUVIK_HOST__;
    if (host) host.credentials = snapshot;
  }, structuredClone(credentials));

  const answer = async (cmd: string, args: Record<string, unknown>): Promise<unknown> => {
    const command = options.commands?.[cmd];
    if (command) return command(args);
    if (cmd === 'sso_http') return ssoHttp(args.request as SsoRequest);
    const value = (args.value ?? null) as string | null;
    if (cmd === 'plugin:credentials|set_token') credentials.token = value;
    else if (cmd === 'plugin:credentials|set_trust_cookie') credentials.trustCookie = value;
    else if (cmd === 'plugin:credentials|set_password') {
      const identifier = String(args.identifier);
      const password = args.password;
      if (typeof password === 'string' && password !== '') credentials.passwords[identifier] = password;
      else delete credentials.passwords[identifier];
    } else {
      return null;
    }
    // The host refreshes the snapshot that later documents of the window receive.
    await handOver();
    return null;
  };

  await page.exposeFunction('__fakeHostInvoke', async (cmd: string, args: Record<string, unknown>) => {
    calls.push({ cmd, args });
    try {
      return { ok: true, value: await answer(cmd, args) };
    } catch (error) {
      return { ok: false, error: error instanceof Error ? error.message : String(error) };
    }
  });

  await page.addInitScript(({ snapshot, platform }) => {
    type Reply = { ok: boolean; value?: unknown; error?: string };
    const forward = (cmd: string, args: unknown) =>
      (window as unknown as { __fakeHostInvoke(cmd: string, args: unknown): Promise<Reply> }).__fakeHostInvoke(cmd, args);
    let nextCallback = 1;
    const callbacks = new Map<number, (message: unknown) => void>();
    (window as unknown as Record<string, unknown>).__fakeHostDeliver = (id: number, message: unknown) => callbacks.get(id)?.(message);
    (window as unknown as Record<string, unknown>).__NUVIK_HOST__ = {
      invoke: async (cmd: string, args?: unknown) => {
        const reply = await forward(cmd, JSON.parse(JSON.stringify(args ?? {})));
        if (!reply.ok) throw reply.error;
        return reply.value;
      },
      registerCallback: (callback: (message: unknown) => void) => {
        const id = nextCallback++;
        callbacks.set(id, callback);
        return id;
      },
      unregisterCallback: (id: number) => callbacks.delete(id),
      window: { label: 'main' },
      os: { platform },
      credentials: snapshot,
    };
  }, { snapshot: structuredClone(credentials), platform: options.platform ?? 'linux' });

  return {
    calls,
    credentials,
    windowCalls: () =>
      calls
        .filter((call) => call.cmd.startsWith('plugin:window|') && SIZING_COMMANDS.has(call.cmd.slice('plugin:window|'.length)))
        .map((call) => `${call.cmd.slice('plugin:window|'.length)} ${describeArgs(call.args)}`.trim()),
    clearCalls: () => {
      calls.length = 0;
    },
    send: async (channel, message) => {
      const id = Number(channel.slice(CHANNEL_PREFIX.length));
      if (!channel.startsWith(CHANNEL_PREFIX) || !Number.isInteger(id)) throw new Error(`not a channel: ${channel}`);
      await page.evaluate(
        ([callbackId, payload]) =>
          (window as unknown as { __fakeHostDeliver(id: number, message: unknown): void }).__fakeHostDeliver(callbackId, payload),
        [id, message] as const,
      );
    },
  };
}
