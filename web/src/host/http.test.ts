// @vitest-environment node
// Node's own FormData, Blob, Request and Response, which behave as the web view's do.
import { afterEach, describe, expect, it } from 'vitest';
import { HOST_BRIDGE_KEY, type HostBridge } from './bridge';
import { fetch } from './http';

interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

interface PluginScript {
  reply?: Record<string, unknown>;
  body?: Uint8Array;
  refuse?: string;
  /** fetch_send never answers (a request in flight). */
  hang?: boolean;
}

/** A host whose HTTP plugin answers from the script and records every command. */
function pluginHost(script: PluginScript = {}) {
  const calls: Call[] = [];
  const bridge: HostBridge = {
    invoke: async (cmd, args) => {
      calls.push({ cmd, args: args as Record<string, unknown> });
      if (cmd === 'plugin:http|fetch') {
        if (script.refuse) throw script.refuse;
        return 7;
      }
      if (cmd === 'plugin:http|fetch_send') {
        if (script.hang) return new Promise(() => undefined);
        return { status: 200, statusText: 'OK', url: 'https://acc/x', headers: [], rid: 8, ...script.reply };
      }
      if (cmd === 'plugin:http|fetch_read_body') return script.body ?? new Uint8Array(0);
      return null;
    },
  };
  (globalThis as Record<string, unknown>)[HOST_BRIDGE_KEY] = bridge;
  return calls;
}

function clientConfig(calls: Call[]) {
  return calls[0]?.args.clientConfig as { method: string; url: string; headers: [string, string][]; data: number[] | null };
}

afterEach(() => {
  delete (globalThis as Record<string, unknown>)[HOST_BRIDGE_KEY];
});

describe('fetch over the HTTP plugin', () => {
  it('describes, sends and reads a request, answering a Response with status, headers, url and body', async () => {
    const calls = pluginHost({
      reply: { status: 201, statusText: 'Created', headers: [['content-type', 'application/json'], ['x-a', '1'], ['x-a', '2']] },
      body: new TextEncoder().encode('{"url":"https://acc/a.webp"}'),
    });
    const response = await fetch('https://acc/api/account/avatar', {
      method: 'DELETE',
      headers: { Authorization: 'Bearer t', 'Content-Type': 'application/json' },
      body: JSON.stringify({ url: 'https://acc/a.webp' }),
    });
    expect(calls.map((call) => call.cmd)).toEqual(['plugin:http|fetch', 'plugin:http|fetch_send', 'plugin:http|fetch_read_body']);
    expect(calls[1]!.args).toEqual({ rid: 7 });
    expect(calls[2]!.args).toEqual({ rid: 8 });
    const config = clientConfig(calls);
    expect(config.method).toBe('DELETE');
    expect(config.url).toBe('https://acc/api/account/avatar');
    expect(config.headers).toEqual([
      ['authorization', 'Bearer t'],
      ['content-type', 'application/json'],
    ]);
    expect(new TextDecoder().decode(Uint8Array.from(config.data ?? []))).toBe('{"url":"https://acc/a.webp"}');

    expect(response.status).toBe(201);
    expect(response.ok).toBe(true);
    expect(response.statusText).toBe('Created');
    expect(response.url).toBe('https://acc/x');
    expect(response.headers.get('x-a')).toBe('1, 2');
    await expect(response.json()).resolves.toEqual({ url: 'https://acc/a.webp' });
  });

  it('sends FormData as multipart with its boundary, and bytes and text as they are', async () => {
    const form = new FormData();
    form.append('file', new Blob(['WEBPDATA'], { type: 'image/webp' }), 'avatar.webp');
    const bodies: Array<[BodyInit, (sent: string, contentType: string) => void]> = [
      [
        form,
        (sent, contentType) => {
          const boundary = /^multipart\/form-data; boundary=(.+)$/.exec(contentType)?.[1];
          expect(boundary).toBeDefined();
          expect(sent).toContain(`--${boundary}`);
          expect(sent).toContain('name="file"; filename="avatar.webp"');
          expect(sent).toContain('Content-Type: image/webp');
          expect(sent).toContain('WEBPDATA');
        },
      ],
      [new Uint8Array([104, 105]), (sent) => expect(sent).toBe('hi')],
      ['plain', (sent, contentType) => {
        expect(sent).toBe('plain');
        expect(contentType).toBe('text/plain;charset=UTF-8');
      }],
    ];
    for (const [body, check] of bodies) {
      const calls = pluginHost();
      await fetch('https://acc/api/account/avatar', { method: 'POST', body });
      const config = clientConfig(calls);
      const contentType = config.headers.find(([name]) => name === 'content-type')?.[1] ?? '';
      check(new TextDecoder().decode(Uint8Array.from(config.data ?? [])), contentType);
    }
  });

  it('a GET has no body; a reply without a body status releases the host body unread', async () => {
    const get = pluginHost();
    await fetch('https://acc/get');
    expect(clientConfig(get)).toMatchObject({ method: 'GET', data: null });

    const calls = pluginHost({ reply: { status: 204, statusText: 'No Content' } });
    const response = await fetch('https://acc/api/account/avatar', { method: 'DELETE' });
    expect(response.status).toBe(204);
    expect(response.body).toBeNull();
    expect(calls.map((call) => call.cmd)).toEqual(['plugin:http|fetch', 'plugin:http|fetch_send', 'plugin:http|fetch_cancel_body']);
  });

  it('an address outside the scope rejects with the host text and sends nothing', async () => {
    const calls = pluginHost({ refuse: 'url not allowed on the configured scope: http://127.0.0.1:3020/api' });
    await expect(fetch('http://127.0.0.1:3020/api')).rejects.toBe('url not allowed on the configured scope: http://127.0.0.1:3020/api');
    expect(calls.map((call) => call.cmd)).toEqual(['plugin:http|fetch']);
  });

  it('an abort while the request is in flight cancels it in the host and rejects with the reason', async () => {
    const calls = pluginHost({ hang: true });
    const controller = new AbortController();
    const pending = fetch('https://acc/slow', { signal: controller.signal });
    await new Promise((resolve) => setTimeout(resolve, 0));
    controller.abort(new Error('gave up'));
    await expect(pending).rejects.toThrow('gave up');
    expect(calls.at(-1)).toEqual({ cmd: 'plugin:http|fetch_cancel', args: { rid: 7 } });

    const none = pluginHost();
    await expect(fetch('https://acc/x', { signal: AbortSignal.abort() })).rejects.toMatchObject({ name: 'AbortError' });
    expect(none).toHaveLength(0);
  });
});
