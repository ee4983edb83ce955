// Every request either server received while in test mode, in arrival order, so tests can
// check what the client actually sent.
import type { IncomingHttpHeaders } from 'node:http';
import { isJsonContentType, type ServerName } from './http.js';

export interface LoggedRequest {
  server: ServerName;
  method: string;
  path: string;
  query: Record<string, string>;
  headers: IncomingHttpHeaders;
  /** Parsed JSON for a JSON body that parses, the text of any other body, null when empty or too large. */
  body: unknown;
  at: string;
}

export function describeBody(headers: IncomingHttpHeaders, raw: Buffer | null): unknown {
  if (raw === null || raw.length === 0) return null;
  const text = raw.toString('utf8');
  if (!isJsonContentType(headers)) return text;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

export class RequestLog {
  private entries: LoggedRequest[] = [];

  record(server: ServerName, method: string, url: URL, headers: IncomingHttpHeaders, raw: Buffer | null): void {
    this.entries.push({
      server,
      method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      headers,
      body: describeBody(headers, raw),
      at: new Date().toISOString(),
    });
  }

  list(server?: ServerName): LoggedRequest[] {
    return server === undefined ? [...this.entries] : this.entries.filter((entry) => entry.server === server);
  }

  clear(): void {
    this.entries = [];
  }
}
