// Cross-origin access for the page only: the host's own origin and a page served from this
// machine over plain http on any port. Every other origin gets no CORS headers at all.
import type { IncomingHttpHeaders } from 'node:http';

const HOST_PAGE_ORIGIN = 'nuvik://localhost';
const LOCAL_HTTP_ORIGIN = /^http:\/\/(127\.0\.0\.1|localhost)(:\d{1,5})?$/;

const ALLOWED_METHODS = 'GET, POST, PUT, PATCH, DELETE';
const ALLOWED_HEADERS = 'Authorization, Content-Type';
// The account client reads the issued token from set-auth-token; the messaging client learns the
// server's clock from Date, which a cross-origin page may read only when it is exposed.
const EXPOSED_HEADERS = 'set-auth-token, Date';
const PREFLIGHT_MAX_AGE_SECONDS = '600';

export function isAllowedOrigin(origin: string): boolean {
  if (origin === HOST_PAGE_ORIGIN) return true;
  const match = LOCAL_HTTP_ORIGIN.exec(origin);
  return match !== null && (match[2] === undefined || Number(match[2].slice(1)) <= 65535);
}

function requestOrigin(headers: IncomingHttpHeaders): string | undefined {
  const origin = headers.origin;
  return typeof origin === 'string' && isAllowedOrigin(origin) ? origin : undefined;
}

export function isPreflight(method: string, headers: IncomingHttpHeaders): boolean {
  return method === 'OPTIONS' && headers.origin !== undefined && headers['access-control-request-method'] !== undefined;
}

function allowOrigin(origin: string): Record<string, string> {
  return { 'Access-Control-Allow-Origin': origin, 'Access-Control-Allow-Credentials': 'true', Vary: 'Origin' };
}

/** Headers for an ordinary reply; empty when the origin is not the page's. */
export function corsHeaders(headers: IncomingHttpHeaders): Record<string, string> {
  const origin = requestOrigin(headers);
  if (origin === undefined) return {};
  return { ...allowOrigin(origin), 'Access-Control-Expose-Headers': EXPOSED_HEADERS };
}

/** Headers for a preflight reply; undefined when the origin is refused. */
export function preflightHeaders(headers: IncomingHttpHeaders): Record<string, string> | undefined {
  const origin = requestOrigin(headers);
  if (origin === undefined) return undefined;
  return {
    ...allowOrigin(origin),
    'Access-Control-Allow-Methods': ALLOWED_METHODS,
    'Access-Control-Allow-Headers': ALLOWED_HEADERS,
    'Access-Control-Max-Age': PREFLIGHT_MAX_AGE_SECONDS,
  };
}
