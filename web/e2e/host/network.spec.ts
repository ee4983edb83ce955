import { expect, test } from '@playwright/test';
import path from 'node:path';
import { build } from 'vite';
import { DEMO } from '../page/account-steps';
import { REPO_ROOT, startDevServer, type DevServerHandle } from '../harness/servers';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';

// The host's network paths through the real binary against the devserver's account server:
// the sign-on proxy sso_http, fetch_avatar, and the HTTP plugin's fetch (the page module
// web/src/host/http.ts, bundled here and run in the host's page) inside and outside its
// scope. The devserver listens on 127.0.0.1 over plain HTTP, which the host's allow rule
// admits for loopback addresses; the HTTP plugin's scope admits only the development port
// 3010 there, so that one test runs the account server on 3010.

const DEV_ACCOUNT_PORT = 3010;

let host: HostProcess;
let devserver: DevServerHandle;
test.afterEach(() => host?.kill());
test.afterEach(() => devserver?.stop());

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
    const bitmap = await createImageBitmap(new Blob([new Uint8Array(reply.bytes)], { type: reply.contentType }));
    return { keys: Object.keys(reply), contentType: reply.contentType, head: reply.bytes.slice(0, 8), width: bitmap.width };
  })()`);
  expect(avatar).toEqual({
    keys: ['contentType', 'bytes'],
    contentType: 'image/png',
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
    return JSON.stringify(reply.bytes) === JSON.stringify(window.uploadedBytes);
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
