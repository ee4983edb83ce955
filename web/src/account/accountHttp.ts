import { invoke } from '../host/core';
import { isDesktopHost } from '../theme/platform';

// One request to the account server. Inside the desktop host it goes through the host's
// sign-on proxy, which can send a Cookie header and hands back every Set-Cookie value; in a
// plain browser the page's own fetch does what it can.

export interface AccountReply {
  status: number;
  ok: boolean;
  /** Header names in lower case. */
  headers: Record<string, string>;
  /** Every Set-Cookie value in order; absent in a plain browser. */
  setCookies?: string[];
  body: string;
}

export type AccountHttp = (
  method: string,
  url: string,
  headers: Record<string, string>,
  body?: string,
) => Promise<AccountReply>;

function stringMap(value: unknown): Record<string, string> {
  const map: Record<string, string> = {};
  if (typeof value !== 'object' || value === null) return map;
  for (const [name, text] of Object.entries(value as Record<string, unknown>)) {
    if (typeof text === 'string') map[name.toLowerCase()] = text;
  }
  return map;
}

/** The proxy's reply as the client reads it; anything that is not a reply is a transport failure. */
export function readSsoReply(raw: unknown): AccountReply {
  if (typeof raw !== 'object' || raw === null || typeof (raw as { status?: unknown }).status !== 'number') {
    throw new Error('sso_http answered without a reply');
  }
  const reply = raw as Record<string, unknown>;
  const status = reply.status as number;
  return {
    status,
    ok: status >= 200 && status <= 299,
    headers: stringMap(reply.headers),
    setCookies: Array.isArray(reply.setCookies)
      ? reply.setCookies.filter((value): value is string => typeof value === 'string')
      : [],
    body: typeof reply.body === 'string' ? reply.body : '',
  };
}

export function createAccountHttp(inHost: boolean, fetchImpl: () => typeof fetch): AccountHttp {
  if (inHost) {
    return async (method, url, headers, body) =>
      readSsoReply(await invoke('sso_http', { request: { method, url, headers, body: body ?? null } }));
  }
  return async (method, url, headers, body) => {
    const response = await fetchImpl()(url, { method, headers, body });
    const replyHeaders: Record<string, string> = {};
    response.headers.forEach((value, name) => {
      replyHeaders[name.toLowerCase()] = value;
    });
    return { status: response.status, ok: response.ok, headers: replyHeaders, body: await response.text() };
  };
}

export const accountHttp: AccountHttp = createAccountHttp(isDesktopHost, () => fetch);

/** A reply body read as JSON; an empty body or text that is not JSON is no body. */
export function replyJson(reply: AccountReply): unknown {
  if (reply.body === '') return undefined;
  try {
    return JSON.parse(reply.body) as unknown;
  } catch {
    return undefined;
  }
}
