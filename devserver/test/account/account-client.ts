// Requests of the sign-on protocol as the page sends them, and the cookie handling it does.
import type { DevServer } from '../../src/index.js';
import { control } from '../harness.js';

/**
 * Every password check costs a deliberate scrypt run (and avatars a font load); on a machine
 * busy with builds these tests need more than the default five seconds, which says nothing
 * about their speed.
 */
export const SCRYPT_BOUND_TIMEOUT_MS = 30_000;

export interface AccountReply {
  status: number;
  headers: Headers;
  setCookies: string[];
  json: any;
}

async function reply(response: Response): Promise<AccountReply> {
  const text = await response.text();
  let json: unknown;
  try {
    json = text === '' ? undefined : JSON.parse(text);
  } catch {
    json = undefined;
  }
  return { status: response.status, headers: response.headers, setCookies: response.headers.getSetCookie(), json };
}

export async function postJson(server: DevServer, path: string, body: unknown, headers: Record<string, string> = {}): Promise<AccountReply> {
  const response = await fetch(server.accountUrl + path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...headers },
    body: typeof body === 'string' ? body : JSON.stringify(body),
  });
  return reply(response);
}

export function signInByEmail(server: DevServer, email: string, password: string, cookie?: string): Promise<AccountReply> {
  return postJson(server, '/api/auth/sign-in/email', { email, password, rememberMe: true }, cookie ? { Cookie: cookie } : {});
}

export function signInByUsername(server: DevServer, username: string, password: string, cookie?: string): Promise<AccountReply> {
  return postJson(server, '/api/auth/sign-in/username', { username, password, rememberMe: true }, cookie ? { Cookie: cookie } : {});
}

export function verifyTotp(server: DevServer, cookie: string, code: string, trustDevice: boolean): Promise<AccountReply> {
  return postJson(server, '/api/auth/two-factor/verify-totp', { code, trustDevice }, { Cookie: cookie });
}

/** name=value of a Set-Cookie value, undefined when it is expired or empty, as the page reads it. */
export function liveCookie(setCookie: string): string | undefined {
  const [first, ...attributes] = setCookie.split(';');
  const equals = first!.indexOf('=');
  const name = first!.slice(0, equals).trim();
  const value = first!.slice(equals + 1).trim();
  const expired = attributes.some((piece) => piece.replace(/\s/g, '').toLowerCase() === 'max-age=0');
  return expired || value === '' ? undefined : `${name}=${value}`;
}

export function cookieHeader(setCookies: string[]): string {
  return setCookies.flatMap((value) => liveCookie(value) ?? []).join('; ');
}

export function trustCookieOf(setCookies: string[]): string | undefined {
  return setCookies.find((value) => value.startsWith('account.trust_device='));
}

export async function accountUser(server: DevServer, userId: string): Promise<any> {
  const { status, json } = await control(server.accountUrl, 'GET', `/__test/account/users/${userId}`);
  if (status !== 200) throw new Error(`no account record for ${userId}: ${status}`);
  return json;
}

export async function setAccountUser(server: DevServer, userId: string, fields: object): Promise<any> {
  const { status, json } = await control(server.accountUrl, 'POST', `/__test/account/users/${userId}`, fields);
  if (status !== 200) throw new Error(`could not change ${userId}: ${status}`);
  return json;
}

export async function advanceClock(server: DevServer, advanceMs: number): Promise<number> {
  const { json } = await control(server.accountUrl, 'POST', '/__test/account/clock', { advanceMs });
  return json.now as number;
}
