// @vitest-environment node
// Node's own FormData, Blob and Request, which serialise together as the web view's do.
import { describe, expect, it, vi } from 'vitest';
import { createProfileImageClient } from '../profileImage';
import { HOST_BRIDGE_KEY, type HostBridge } from '../../host/bridge';
import { fetch as pluginFetch } from '../../host/http';
import { createAvatarFetch } from './avatarFetch';

interface PluginCall {
  cmd: string;
  args: Record<string, unknown>;
}

/** A host whose HTTP plugin answers every request with one reply. */
function pluginHost(status: number, body: string, headers: [string, string][] = [['content-type', 'application/json']]) {
  const calls: PluginCall[] = [];
  const invoke = async (cmd: string, args: Record<string, unknown>) => {
    calls.push({ cmd, args });
    if (cmd === 'plugin:http|fetch') return 11;
    if (cmd === 'plugin:http|fetch_send') return { status, statusText: 'OK', url: 'x', headers, rid: 12 };
    if (cmd === 'plugin:http|fetch_read_body') return new TextEncoder().encode(body);
    if (cmd === 'plugin:http|fetch_cancel_body') return null;
    throw new Error(`unexpected ${cmd}`);
  };
  const bridge: HostBridge = { invoke: (cmd, args) => invoke(cmd, args as Record<string, unknown>) };
  (globalThis as Record<string, unknown>)[HOST_BRIDGE_KEY] = bridge;
  return { calls };
}

function clientConfig(call: PluginCall | undefined) {
  return (call?.args as { clientConfig: { method: string; url: string; headers: [string, string][]; data: number[] | null } })
    .clientConfig;
}

describe('the HTTP plugin fetch', () => {
  it('sends a multipart upload as bytes with its boundary and reads the whole reply', async () => {
    const { calls } = pluginHost(200, '{"url":"https://acc/files/a.webp"}');
    const client = createProfileImageClient(pluginFetch);
    await expect(client.uploadAvatarFile(new Blob(['WEBPDATA'], { type: 'image/webp' }), 'avatar.webp')).resolves.toBe(
      'https://acc/files/a.webp',
    );
    expect(calls.map((call) => call.cmd)).toEqual(['plugin:http|fetch', 'plugin:http|fetch_send', 'plugin:http|fetch_read_body']);
    expect(calls[1]!.args).toEqual({ rid: 11 });
    expect(calls[2]!.args).toEqual({ rid: 12 });

    const config = clientConfig(calls[0]);
    expect(config.method).toBe('POST');
    expect(config.url).toMatch(/\/api\/account\/avatar$/);
    const contentType = config.headers.find(([name]) => name === 'content-type')?.[1] ?? '';
    const boundary = /^multipart\/form-data; boundary=(.+)$/.exec(contentType)?.[1];
    expect(boundary).toBeDefined();
    const sent = new TextDecoder().decode(Uint8Array.from(config.data ?? []));
    expect(sent).toContain(`--${boundary}`);
    expect(sent).toContain('name="file"; filename="avatar.webp"');
    expect(sent).toContain('WEBPDATA');
  });

  it('a DELETE carries its JSON body; the server message of a failure reaches the caller', async () => {
    const { calls } = pluginHost(404, '{"error":{"code":"AVATAR_NOT_FOUND","message":"头像文件不存在"}}');
    const client = createProfileImageClient(pluginFetch);
    await expect(client.deleteAvatarFile('https://acc/files/a.webp')).rejects.toThrow('头像文件不存在');
    const config = clientConfig(calls[0]);
    expect(config.method).toBe('DELETE');
    expect(new TextDecoder().decode(Uint8Array.from(config.data ?? []))).toBe('{"url":"https://acc/files/a.webp"}');
    expect(config.headers).toContainEqual(['content-type', 'application/json']);
  });

  it('a reply with no body status skips reading the body', async () => {
    const { calls } = pluginHost(204, '');
    const response = await pluginFetch('https://acc/api/account/avatar', { method: 'DELETE' });
    expect(response.status).toBe(204);
    expect(calls.map((call) => call.cmd)).not.toContain('plugin:http|fetch_read_body');
  });

  it('a refused plugin command is a transport failure with the network text', async () => {
    (globalThis as Record<string, unknown>)[HOST_BRIDGE_KEY] = {
      invoke: async () => {
        throw new Error('url not allowed on the configured scope');
      },
    } satisfies HostBridge;
    const client = createProfileImageClient(pluginFetch);
    await expect(client.deleteAvatarFile('https://acc/f')).rejects.toThrow('无法连接认证服务器，请检查网络');
  });
});

describe('createAvatarFetch', () => {
  it('uses the page fetch outside the host and the plugin inside', async () => {
    const pageFetch = vi.fn(async () => new Response('{}', { status: 200 }));
    const { calls } = pluginHost(200, '{}');
    await createAvatarFetch(false, pluginFetch, () => pageFetch)('https://acc/x', { method: 'DELETE' });
    expect(pageFetch).toHaveBeenCalledWith('https://acc/x', { method: 'DELETE' });
    expect(calls).toHaveLength(0);
    await createAvatarFetch(true, pluginFetch, () => pageFetch)('https://acc/x', { method: 'DELETE' });
    expect(pageFetch).toHaveBeenCalledTimes(1);
    expect(calls).toHaveLength(3);
  });
});
