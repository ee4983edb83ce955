import { invoke } from '../../host/core';
import { isDesktopHost } from '../../theme/platform';
import { createProfileImageClient, type AccountFetch } from '../profileImage';

// The transport of the avatar file requests (upload, deletion). The sign-on proxy carries
// neither a multipart body nor DELETE, so inside the host they go through the HTTP plugin's
// fetch, which the plugin's address scope allows for the account server; in a plain browser
// they use the page's own fetch.

export type InvokeCommand = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

interface PluginReply {
  status: number;
  statusText: string;
  headers: [string, string][];
  rid: number;
}

function readPluginReply(raw: unknown): PluginReply {
  if (typeof raw !== 'object' || raw === null) throw new Error('plugin:http|fetch_send answered without a reply');
  const reply = raw as Record<string, unknown>;
  if (typeof reply.status !== 'number' || typeof reply.rid !== 'number') {
    throw new Error('plugin:http|fetch_send answered without a status');
  }
  const headers = Array.isArray(reply.headers)
    ? reply.headers.filter(
        (pair): pair is [string, string] =>
          Array.isArray(pair) && typeof pair[0] === 'string' && typeof pair[1] === 'string',
      )
    : [];
  return {
    status: reply.status,
    statusText: typeof reply.statusText === 'string' ? reply.statusText : '',
    headers,
    rid: reply.rid,
  };
}

function bodyBytes(raw: unknown): Uint8Array<ArrayBuffer> {
  if (raw instanceof ArrayBuffer) return new Uint8Array(raw);
  if (raw instanceof Uint8Array) return new Uint8Array(raw);
  if (Array.isArray(raw)) return Uint8Array.from(raw.filter((byte): byte is number => typeof byte === 'number'));
  return new Uint8Array(0);
}

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);

/** A fetch over the HTTP plugin's commands: open the request, send it, read the whole body. */
export function createPluginFetch(invokeCommand: InvokeCommand): AccountFetch {
  return async (url, init) => {
    // The Request serialises a form body and sets its multipart boundary header.
    const request = new Request(url, init);
    const data = request.body === null ? null : Array.from(new Uint8Array(await request.arrayBuffer()));
    const rid = await invokeCommand('plugin:http|fetch', {
      clientConfig: { method: request.method, url: request.url, headers: [...request.headers], data },
    });
    const reply = readPluginReply(await invokeCommand('plugin:http|fetch_send', { rid }));
    const body = NULL_BODY_STATUSES.has(reply.status)
      ? null
      : bodyBytes(await invokeCommand('plugin:http|fetch_read_body', { rid: reply.rid }));
    return new Response(body, { status: reply.status, statusText: reply.statusText, headers: reply.headers });
  };
}

export function createAvatarFetch(inHost: boolean, invokeCommand: InvokeCommand, pageFetch: () => typeof fetch): AccountFetch {
  return inHost ? createPluginFetch(invokeCommand) : (url, init) => pageFetch()(url, init);
}

const avatarFetch = createAvatarFetch(isDesktopHost, (cmd, args) => invoke(cmd, args), () => fetch);

export const { uploadAvatarFile, deleteAvatarFile } = createProfileImageClient(avatarFetch);
