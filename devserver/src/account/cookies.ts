// The account server's cookies: the pending two-step verification and the trusted device.
import type { IncomingHttpHeaders } from 'node:http';

export const TWO_FACTOR_COOKIE = 'account.two_factor';
export const TRUST_DEVICE_COOKIE = 'account.trust_device';

export const TWO_FACTOR_LIFETIME_MS = 10 * 60 * 1000;
export const TRUST_DEVICE_LIFETIME_MS = 30 * 24 * 60 * 60 * 1000;

/** Name-value pairs of the Cookie request header; the first of a repeated name wins. */
export function parseCookieHeader(headers: IncomingHttpHeaders): Map<string, string> {
  const cookies = new Map<string, string>();
  for (const piece of (headers.cookie ?? '').split(';')) {
    const equals = piece.indexOf('=');
    if (equals <= 0) continue;
    const name = piece.slice(0, equals).trim();
    if (name !== '' && !cookies.has(name)) cookies.set(name, piece.slice(equals + 1).trim());
  }
  return cookies;
}

export function setCookie(name: string, value: string, lifetimeMs: number): string {
  return `${name}=${value}; Max-Age=${Math.floor(lifetimeMs / 1000)}; Path=/; HttpOnly; SameSite=Lax`;
}

export function clearCookie(name: string): string {
  return `${name}=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax`;
}
