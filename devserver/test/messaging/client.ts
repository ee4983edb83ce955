// Calls of the messaging API as a signed-in user, and socket helpers, for the messaging tests.
import { expect } from 'vitest';
import type { DevServer } from '../../src/index.js';
import { TestSocket, bearer, signIn } from '../harness.js';

export interface Reply {
  status: number;
  json: any;
}

export interface Client {
  userId: string;
  token: string;
  call(method: string, path: string, body?: unknown): Promise<Reply>;
  /** The reply's JSON, after checking that the status is 2xx. */
  ok(method: string, path: string, body?: unknown): Promise<any>;
  socket(): Promise<TestSocket>;
}

export async function clientFor(server: DevServer, userId: string): Promise<Client> {
  const token = await signIn(server, userId);
  const call = async (method: string, path: string, body?: unknown): Promise<Reply> => {
    const headers: Record<string, string> = bearer(token);
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    const response = await fetch(server.messagingUrl + path, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
    const text = await response.text();
    return { status: response.status, json: text === '' ? undefined : JSON.parse(text) };
  };
  return {
    userId,
    token,
    call,
    async ok(method, path, body) {
      const reply = await call(method, path, body);
      if (reply.status < 200 || reply.status > 299) throw new Error(`${method} ${path}: ${reply.status} ${JSON.stringify(reply.json)}`);
      return reply.json;
    },
    socket: () => TestSocket.open(server, token),
  };
}

export function expectError(reply: Reply, status: number, code: string): void {
  expect({ status: reply.status, code: reply.json?.error?.code }).toEqual({ status, code });
  expect(typeof reply.json.error.message).toBe('string');
}

/** The next events of a socket until one of `type` arrives; the skipped ones are returned too. */
export async function nextOfType(socket: TestSocket, type: string): Promise<any> {
  for (;;) {
    const event = (await socket.nextMessage()) as { type: string };
    if (event.type === type) return event;
  }
}

/** Waits until the socket got nothing more for a moment, then returns the types it got. */
export async function settledTypes(socket: TestSocket, ms = 100): Promise<string[]> {
  await new Promise((resolve) => setTimeout(resolve, ms));
  return socket.messages.map((event) => (event as { type: string }).type);
}

export function uploadForm(name: string, type: string, bytes: Buffer, size?: { width: number; height: number }): FormData {
  const form = new FormData();
  form.append('file', new Blob([bytes], { type }), name);
  if (size !== undefined) {
    form.append('width', String(size.width));
    form.append('height', String(size.height));
  }
  return form;
}

export async function upload(server: DevServer, client: Client, form: FormData): Promise<Reply> {
  const response = await fetch(`${server.messagingUrl}/api/uploads`, { method: 'POST', headers: bearer(client.token), body: form });
  return { status: response.status, json: await response.json() };
}
