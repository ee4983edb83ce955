import { expect, test } from '@playwright/test';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { build } from 'vite';
import { DEMO } from '../page/account-steps';
import { processTree } from '../harness/processTree';
import { REPO_ROOT, startDevServer, type DevServerHandle } from '../harness/servers';
import { holdDevPorts, releaseDevPorts } from './devPorts';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';
import { bodyServer, stalledServer, type TestServer } from './netServers';

// The host's network paths through the real binary against the devserver's account server:
// the sign-on proxy sso_http, fetch_avatar, and the HTTP plugin's fetch (the page module
// web/src/host/http.ts, bundled here and run in the host's page) inside and outside its
// scope. The devserver listens on 127.0.0.1 over plain HTTP, which the allow rule of a
// development build (NUVIK_LOCAL_HTTP, as scripts/build.sh builds) admits for loopback
// addresses; the HTTP plugin's scope admits only the development port 3010 there, so the
// tests of the plugin run their server on 3010. The servers of netServers.ts stand in for a
// server that never answers, bodies past the limits, and a record of headers on the wire.
// A check that serves on 3010 holds the development ports (devPorts.ts) until it ends.

const DEV_ACCOUNT_PORT = 3010;

let host: HostProcess;
let devserver: DevServerHandle;
let servers: TestServer[] = [];
test.afterEach(async () => {
  host?.kill();
  await devserver?.stop();
  await Promise.all(servers.map((server) => server.stop()));
  servers = [];
  releaseDevPorts();
});

interface Invoked {
  ok: boolean;
  value?: unknown;
  error?: unknown;
}

interface SsoReply {
  status: number;
  ok: boolean;
  headers: Record<string, string>;
  setCookies: string[];
  body: string;
}

/** Runs an expression in the page; its value, or the rejection as {ok: false, error}. */
function settle(page: CdpPage, expression: string): Promise<Invoked> {
  return page.evaluate<Invoked>(`(async () => ${expression})().then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: String(error) }))`);
}

async function signIn(page: CdpPage, accountUrl: string): Promise<string> {
  const reply = await page.invoke('sso_http', {
    request: {
      method: 'POST',
      url: `${accountUrl}/api/auth/sign-in/email`,
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: DEMO.email, password: DEMO.password, rememberMe: true }),
    },
  });
  expect(reply.ok, JSON.stringify(reply)).toBe(true);
  return (reply.value as SsoReply).headers['set-auth-token']!;
}

/** web/src/host/http.ts as one script that puts its exports on window.nuvikHttp. */
async function httpModuleScript(): Promise<string> {
  const output = await build({
    configFile: false,
    logLevel: 'silent',
    root: path.join(REPO_ROOT, 'web'),
    build: {
      write: false,
      minify: false,
      emptyOutDir: false,
      lib: { entry: path.join(REPO_ROOT, 'web/src/host/http.ts'), formats: ['iife'], name: 'nuvikHttp', fileName: 'http' },
    },
  });
  const result = Array.isArray(output) ? output[0] : output;
  if (result === undefined || !('output' in result)) throw new Error('the page module did not build');
  return `${result.output[0].code}\nwindow.nuvikHttp = nuvikHttp; true`;
}

test('sso_http signs in to the account server and answers status, headers, cookies and body', async () => {
  devserver = await startDevServer();
  host = await launchHost();
  const page = await host.page();
  const token = await signIn(page, devserver.accountUrl);
  expect(token).toMatch(/.+/);

  const session = await page.evaluate<{ keys: string[]; reply: SsoReply }>(`(async () => {
    const reply = await window.__NUVIK_HOST__.invoke('sso_http', { request: {
      method: 'get', url: ${JSON.stringify(`${devserver.accountUrl}/api/auth/get-session`)},
      headers: { Authorization: 'Bearer ${token}', 'X-Requested-With': 'dropped' } } });
    return { keys: Object.keys(reply), reply };
  })()`);
  expect(session.keys).toEqual(['status', 'ok', 'headers', 'setCookies', 'body']);
  expect(session.reply.status).toBe(200);
  expect(JSON.parse(session.reply.body).user.email).toBe(DEMO.email);

  const refused = await page.invoke('sso_http', {
    request: {
      method: 'POST',
      url: `${devserver.accountUrl}/api/auth/sign-in/email`,
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: DEMO.email, password: 'wrong', rememberMe: true }),
    },
  });
  expect(refused.ok).toBe(true);
  expect(refused.value).toMatchObject({ status: 401, ok: false });
  expect(JSON.parse((refused.value as SsoReply).body).code).toBe('INVALID_EMAIL_OR_PASSWORD');

  const port = new URL(devserver.accountUrl).port;
  const refusals: Array<[unknown, string]> = [
    [{ method: 'PUT', url: `${devserver.accountUrl}/x`, headers: {} }, '不允许的方法: PUT'],
    [{ method: 'GET', url: `https://127.0.0.1:${port}/x`, headers: {} }, '不允许的主机: 127.0.0.1'],
    [{ method: 'GET', url: 'http://example.com/', headers: {} }, '不允许的主机: example.com'],
    [{ method: 'GET', url: 'mailto:a@b.c', headers: {} }, '不允许的主机: '],
    [{ method: 'GET', headers: {} }, 'invalid args `request` for command `sso_http`: missing field `url`'],
  ];
  for (const [request, error] of refusals) {
    expect(await page.invoke('sso_http', { request }), error).toEqual({ ok: false, error });
  }
  page.close();
});

test('fetch_avatar answers the avatar image as its media type and bytes', async () => {
  devserver = await startDevServer();
  host = await launchHost();
  const page = await host.page();
  const avatar = await page.evaluate<{ keys: string[]; contentType: string; head: number[]; width: number }>(`(async () => {
    const reply = await window.__NUVIK_HOST__.invoke('fetch_avatar', { url: ${JSON.stringify(`${devserver.accountUrl}/api/avatar/${DEMO.id}?size=64`)} });
    const bitmap = await createImageBitmap(new Blob([reply.bytes], { type: reply.contentType }));
    return { keys: Object.keys(reply), contentType: reply.contentType, isBytes: reply.bytes instanceof Uint8Array,
             head: Array.from(reply.bytes.slice(0, 8)), width: bitmap.width };
  })()`);
  expect(avatar).toEqual({
    keys: ['contentType', 'bytes'],
    contentType: 'image/png',
    isBytes: true,
    head: [137, 80, 78, 71, 13, 10, 26, 10],
    width: 64,
  });
  expect(await page.invoke('fetch_avatar', { url: `${devserver.accountUrl}/api/no-such-avatar` })).toEqual({
    ok: false,
    error: '头像获取失败: 404 Not Found',
  });
  expect(await page.invoke('fetch_avatar', { url: 'http://example.com/a.png' })).toEqual({
    ok: false,
    error: '不允许的主机: example.com',
  });
  page.close();
});

test('the HTTP plugin uploads and removes an avatar file within its scope and refuses other addresses', async () => {
  await holdDevPorts();
  devserver = await startDevServer('demo', { account: DEV_ACCOUNT_PORT });
  expect(devserver.accountUrl).toBe(`http://127.0.0.1:${DEV_ACCOUNT_PORT}`);
  host = await launchHost();
  const page = await host.page();
  await page.evaluate(await httpModuleScript());
  const token = await signIn(page, devserver.accountUrl);
  const avatarUrl = `${devserver.accountUrl}/api/account/avatar`;

  // A PNG drawn by the page, uploaded as the multipart form of the change-avatar dialog.
  const uploaded = await settle(
    page,
    `(async () => {
      const canvas = new OffscreenCanvas(32, 32);
      const context = canvas.getContext('2d');
      context.fillStyle = '#3a7'; context.fillRect(0, 0, 32, 32);
      const image = await canvas.convertToBlob({ type: 'image/png' });
      window.uploadedBytes = Array.from(new Uint8Array(await image.arrayBuffer()));
      const form = new FormData();
      form.append('file', image, 'avatar.webp');
      const response = await window.nuvikHttp.fetch(${JSON.stringify(avatarUrl)}, {
        method: 'POST', headers: { Authorization: 'Bearer ${token}' }, body: form });
      return { status: response.status, url: response.url, type: response.headers.get('content-type'), body: await response.json() };
    })()`,
  );
  expect(uploaded.ok, JSON.stringify(uploaded)).toBe(true);
  const upload = uploaded.value as { status: number; url: string; type: string; body: { url: string } };
  expect(upload.status).toBe(200);
  expect(upload.url).toBe(avatarUrl);
  expect(upload.type).toMatch(/^application\/json/);
  expect(upload.body.url).toMatch(/^http:\/\/127\.0\.0\.1:3010\//);

  // The stored file is the uploaded bytes.
  const stored = await page.evaluate<boolean>(`(async () => {
    const reply = await window.__NUVIK_HOST__.invoke('fetch_avatar', { url: ${JSON.stringify(upload.body.url)} });
    return JSON.stringify(Array.from(reply.bytes)) === JSON.stringify(window.uploadedBytes);
  })()`);
  expect(stored).toBe(true);

  const removal = (body: unknown) =>
    settle(
      page,
      `(async () => {
        const response = await window.nuvikHttp.fetch(${JSON.stringify(avatarUrl)}, {
          method: 'DELETE', headers: { Authorization: 'Bearer ${token}', 'Content-Type': 'application/json' },
          body: ${JSON.stringify(JSON.stringify(body))} });
        return { status: response.status, body: await response.json() };
      })()`,
    );
  expect(await removal({ url: upload.body.url })).toEqual({ ok: true, value: { status: 200, body: { success: true } } });
  const again = await removal({ url: upload.body.url });
  expect(again.value).toMatchObject({ status: 404, body: { code: 'AVATAR_NOT_FOUND' } });

  // Outside the scope: the messaging server, the account server's host over plain HTTP.
  for (const address of [`${devserver.messagingUrl}/api/conversations`, 'http://account.nuvik.chat/api/account/avatar']) {
    const outside = await settle(page, `window.nuvikHttp.fetch(${JSON.stringify(address)})`);
    expect(outside).toEqual({ ok: false, error: `url not allowed on the configured scope: ${address}` });
  }
  page.close();
});

/** The pid of the host binary itself, under any wrappers (xvfb-run, dbus-run-session). */
function hostPid(target: HostProcess): number {
  const host = processTree(target.child.pid!).find((pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'nuvik');
  if (host === undefined) throw new Error('the host process is not running');
  return host;
}

function statusBytes(pid: number, field: 'VmRSS' | 'VmHWM' | 'RssFile' | 'RssShmem'): number {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
  return Number(line![1]) * 1024;
}

/**
 * Runs `step` and answers how far the host's own memory rose above where it began, at its
 * peak: the resident peak, less the code and shared pages that came in meanwhile (the engine
 * faulting in its libraries, the window's shared bitmaps), which stay once they came.
 */
async function residentRise<T>(pid: number, step: () => Promise<T>): Promise<{ result: T; rise: number }> {
  const pages = () => statusBytes(pid, 'RssFile') + statusBytes(pid, 'RssShmem');
  const before = statusBytes(pid, 'VmRSS');
  const pagesBefore = pages();
  writeFileSync(`/proc/${pid}/clear_refs`, '5'); // the peak starts again from here
  const result = await step();
  return { result, rise: statusBytes(pid, 'VmHWM') - before - Math.max(0, pages() - pagesBefore) };
}

const MiB = 1024 * 1024;

/**
 * Waits until small requests no longer move the host's memory: its start-up work (the page,
 * the engine, the HTTP client's first use) is done, so what is measured next is the request.
 */
async function quietHost(page: CdpPage, pid: number, tinyAvatarUrl: string): Promise<void> {
  let quiet = 0;
  for (let tries = 0; tries < 80 && quiet < 4; tries += 1) {
    const { rise } = await residentRise(pid, () =>
      page.invoke('fetch_avatar', { url: tinyAvatarUrl }).then((reply) => expect(reply.ok).toBe(true)),
    );
    quiet = rise < MiB ? quiet + 1 : 0;
  }
  expect(quiet, 'the host settles').toBe(4);
}

/** A body server on `port` and a host that has settled, for measuring what one request costs. */
async function settledHost(port = 0): Promise<{ bodies: TestServer; page: CdpPage; pid: number }> {
  const bodies = await bodyServer(port);
  servers.push(bodies);
  host = await launchHost();
  const page = await host.page();
  const pid = hostPid(host);
  await quietHost(page, pid, `${bodies.url}/bytes/1`);
  return { bodies, page, pid };
}

test('fifty avatar fetches from a server that never answers hold up no sign-in', async () => {
  devserver = await startDevServer();
  const stalled = await stalledServer();
  servers.push(stalled);
  host = await launchHost();
  const page = await host.page();
  await page.evaluate(`(() => {
    for (let i = 0; i < 50; i += 1) {
      window.__NUVIK_HOST__.invoke('fetch_avatar', { url: ${JSON.stringify(stalled.url)} + '/avatar/' + i }).catch(() => undefined);
    }
    return true;
  })()`);
  await expect.poll(() => stalled.held()).toBeGreaterThanOrEqual(4);

  // The stalled server never answers: were a thread held per silent transfer, the sign-in
  // would wait behind them until the test ran out of time.
  const signInStatus = await page.evaluate<unknown>(`window.__NUVIK_HOST__.invoke('sso_http', { request: {
      method: 'POST', url: ${JSON.stringify(`${devserver.accountUrl}/api/auth/sign-in/email`)},
      headers: { 'Content-Type': 'application/json' },
      body: ${JSON.stringify(JSON.stringify({ email: DEMO.email, password: DEMO.password, rememberMe: true }))} } })
    .then((value) => value.status, String)`);
  expect(signInStatus).toBe(200);
  await expect.poll(() => stalled.held()).toBe(50);
  page.close();
});

test('a body past its command\'s limit ends in the error naming it, the host reading no more than the limit', async () => {
  // The HTTP plugin's scope admits the development port only.
  await holdDevPorts();
  const { bodies, page, pid } = await settledHost(DEV_ACCOUNT_PORT);
  const cases: Array<{ call: string; limit: number; error: string }> = [];
  for (const path of ['/gib', '/endless']) {
    const url = JSON.stringify(`${bodies.url}${path}`);
    cases.push(
      {
        call: `invoke('sso_http', { request: { method: 'GET', url: ${url}, headers: {} } })`,
        limit: 8 * MiB,
        error: 'response body exceeds the sign-on body limit (8 MiB)',
      },
      { call: `invoke('fetch_avatar', { url: ${url} })`, limit: 10 * MiB, error: 'response body exceeds the avatar body limit (10 MiB)' },
      {
        call: `invoke('plugin:http|fetch', { clientConfig: { method: 'GET', url: ${url} } })
          .then((rid) => window.__NUVIK_HOST__.invoke('plugin:http|fetch_send', { rid }))`,
        limit: 16 * MiB,
        error: 'response body exceeds the HTTP plugin body limit (16 MiB)',
      },
    );
  }
  for (const c of cases) {
    const { result, rise } = await residentRise(pid, () => settle(page, `window.__NUVIK_HOST__.${c.call}`));
    expect(result, c.call).toEqual({ ok: false, error: c.error });
    expect(rise, `${c.call}: resident memory rose by ${rise} bytes`).toBeLessThan(2 * c.limit);
  }
  page.close();
});

test('a 10 MiB avatar reaches the page as its bytes, costing the host less than three times its size', async () => {
  const { bodies, page, pid } = await settledHost();
  const size = 10 * MiB;
  const { result, rise } = await residentRise(pid, () =>
    page.evaluate<{ isBytes: boolean; length: number; wrong: number }>(`(async () => {
      const reply = await window.__NUVIK_HOST__.invoke('fetch_avatar', { url: ${JSON.stringify(`${bodies.url}/bytes/${size}`)} });
      let wrong = 0;
      for (let i = 0; i < reply.bytes.length; i += 1) if (reply.bytes[i] !== i % 251) wrong += 1;
      return { isBytes: reply.bytes instanceof Uint8Array, length: reply.bytes.length, wrong };
    })()`),
  );
  expect(rise, `resident memory rose by ${rise} bytes`).toBeLessThan(3 * size);
  expect(result).toEqual({ isBytes: true, length: size, wrong: 0 });
  page.close();
});

test('the host sends exactly the headers the page gave and refuses those a page may not set', async () => {
  await holdDevPorts();
  const recorder = await bodyServer(DEV_ACCOUNT_PORT);
  servers.push(recorder);
  host = await launchHost();
  const page = await host.page();
  await page.evaluate(await httpModuleScript());

  const fetched = await settle(
    page,
    `window.nuvikHttp.fetch(${JSON.stringify(`${recorder.url}/plugin`)}, { method: 'POST', headers: { Accept: 'application/json' } })
      .then((response) => response.status)`,
  );
  expect(fetched).toEqual({ ok: true, value: 204 });
  const proxied = await page.invoke('sso_http', {
    request: { method: 'POST', url: `${recorder.url}/sso`, headers: { Authorization: 'Bearer t' }, body: null },
  });
  expect(proxied.ok, JSON.stringify(proxied)).toBe(true);
  const port = new URL(recorder.url).port;
  expect(recorder.seen).toEqual([
    { method: 'POST', path: '/plugin', rawHeaders: ['Host', `127.0.0.1:${port}`, 'accept', 'application/json', 'Content-Length', '0'] },
    {
      method: 'POST',
      path: '/sso',
      rawHeaders: ['Host', `127.0.0.1:${port}`, 'Accept', '*/*', 'authorization', 'Bearer t', 'Content-Length', '0'],
    },
  ]);

  const refused = await settle(
    page,
    `window.__NUVIK_HOST__.invoke('plugin:http|fetch', { clientConfig: { method: 'POST', url: ${JSON.stringify(`${recorder.url}/smuggled`)},
        headers: [['Content-Length', '0']], data: Array.from(new TextEncoder().encode('GET /second HTTP/1.1\\r\\nHost: x\\r\\n\\r\\n')) } })
      .then((rid) => window.__NUVIK_HOST__.invoke('plugin:http|fetch_send', { rid }))`,
  );
  expect(refused).toEqual({ ok: false, error: 'forbidden request header: Content-Length' });
  expect(recorder.seen).toHaveLength(2); // nothing was sent
  page.close();
});
