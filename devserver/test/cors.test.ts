import { describe, expect, it } from 'vitest';
import { isAllowedOrigin } from '../src/cors.js';
import { useDevServer } from './harness.js';

describe('isAllowedOrigin', () => {
  it.each([
    'nuvik://localhost',
    'http://127.0.0.1',
    'http://127.0.0.1:5173',
    'http://localhost',
    'http://localhost:65535',
  ])('allows %s', (origin) => {
    expect(isAllowedOrigin(origin)).toBe(true);
  });

  it.each([
    'null',
    '',
    'https://localhost',
    'https://127.0.0.1:3010',
    'http://localhost:65536',
    'http://localhost.example.com',
    'http://127.0.0.1.nip.io',
    'http://127.0.0.2',
    'http://example.com',
    'nuvik://localhost:1',
    'nuvik://localhost.example.com',
    'http://localhost:3000/',
  ])('refuses %j', (origin) => {
    expect(isAllowedOrigin(origin)).toBe(false);
  });
});

function corsHeaderNames(response: Response): string[] {
  return [...response.headers.keys()].filter((name) => name.startsWith('access-control-'));
}

describe('CORS on both servers', () => {
  const harness = useDevServer();
  const servers = [
    ['account', '/api/auth/get-session'],
    ['messaging', '/api/me'],
  ] as const;
  const urlOf = (name: 'account' | 'messaging') =>
    name === 'account' ? harness.server.accountUrl : harness.server.messagingUrl;

  it.each(servers)('%s server reflects an allowed origin and exposes the token and Date headers', async (name, path) => {
    const before = Date.now();
    const response = await fetch(urlOf(name) + path, { headers: { Origin: 'http://localhost:4173' } });
    expect(response.headers.get('access-control-allow-origin')).toBe('http://localhost:4173');
    expect(response.headers.get('access-control-expose-headers')?.split(/,\s*/)).toEqual(['set-auth-token', 'Date']);
    // The page learns the server's clock from it, to the second.
    const date = Date.parse(response.headers.get('date') ?? '');
    expect(date).toBeGreaterThanOrEqual(Math.floor(before / 1000) * 1000);
    expect(date).toBeLessThanOrEqual(Date.now());
    expect(response.headers.get('vary')).toContain('Origin');
  });

  it.each(servers)('%s server sends no CORS header to another origin or without one', async (name, path) => {
    for (const headers of [{ Origin: 'https://evil.example' }, {}] as Record<string, string>[]) {
      const response = await fetch(urlOf(name) + path, { headers });
      expect(corsHeaderNames(response)).toEqual([]);
    }
  });

  it.each(servers)('%s server answers a preflight for the page with the methods and headers it uses', async (name, path) => {
    const response = await fetch(urlOf(name) + path, {
      method: 'OPTIONS',
      headers: {
        Origin: 'nuvik://localhost',
        'Access-Control-Request-Method': 'PATCH',
        'Access-Control-Request-Headers': 'authorization,content-type',
      },
    });
    expect(response.status).toBe(204);
    expect(response.headers.get('access-control-allow-origin')).toBe('nuvik://localhost');
    const methods = response.headers.get('access-control-allow-methods') ?? '';
    for (const method of ['GET', 'POST', 'PUT', 'PATCH', 'DELETE']) expect(methods).toContain(method);
    const allowed = (response.headers.get('access-control-allow-headers') ?? '').toLowerCase();
    expect(allowed).toContain('authorization');
    expect(allowed).toContain('content-type');
  });

  it.each(servers)('%s server refuses a preflight from another origin', async (name, path) => {
    const response = await fetch(urlOf(name) + path, {
      method: 'OPTIONS',
      headers: { Origin: 'http://192.168.1.5:8080', 'Access-Control-Request-Method': 'GET' },
    });
    expect(response.status).toBe(403);
    expect(corsHeaderNames(response)).toEqual([]);
  });
});
