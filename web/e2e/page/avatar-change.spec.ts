import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import react from '@vitejs/plugin-react';
import { build, type Plugin, type Rolldown } from 'vite';
import type { Page } from '@playwright/test';
import { REPO_ROOT, startPageServer } from '../harness/servers';
import { expect, test } from '../harness/fixtures';

// Changing and removing the own avatar against devserver/. The dialog is mounted on a small
// page of its own, built from the sources once per worker as the page itself is built: the
// signed-in session comes from the devserver's session control, the photo tile and the
// account's image sit beside it. Served from the sources instead, its first load is some 190
// modules transformed one request at a time, which a busy 2-core machine stretches past 30 s.

const FIXTURE_PATH = '/avatar-dialog.html';
const FIXTURE_ENTRY = '\0avatar-fixture';

const FIXTURE_SCRIPT = `
import '/styles/index.css';
import { createElement as h, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { AuthProvider, useAuth } from '/src/account/AuthProvider.tsx';
import { Avatar } from '/src/account/avatar/Avatar.tsx';
import { ChangeAvatarDialog } from '/src/account/avatar/ChangeAvatarDialog.tsx';

function Harness() {
  const { status, user } = useAuth();
  const [open, setOpen] = useState(true);
  if (status !== 'authed' || user === null) return h('p', { 'data-status': status }, status);
  return h('main', null,
    h('span', { 'data-testid': 'own' }, h(Avatar, { name: user.name, color: '#3370ff', userId: user.id })),
    h('output', { 'data-testid': 'image' }, user.image ?? ''),
    h('button', { type: 'button', onClick: () => setOpen(true) }, '打开对话框'),
    h(ChangeAvatarDialog, { open, onClose: () => setOpen(false) }));
}
createRoot(document.getElementById('root')).render(h(AuthProvider, null, h(Harness)));
`;

const fixtureHtml = (script: string, styles: readonly string[]) => `<!doctype html>
<html lang="zh-CN" data-theme="light">
  <head><meta charset="UTF-8" />${styles.map((href) => `<link rel="stylesheet" href="/${href}" />`).join('')}</head>
  <body><div id="root"></div><script type="module" src="/${script}"></script></body>
</html>`;

function fixturePlugin(): Plugin {
  return {
    name: 'avatar-dialog-fixture',
    resolveId: (id) => (id === FIXTURE_ENTRY ? FIXTURE_ENTRY : undefined),
    load: (id) => (id === FIXTURE_ENTRY ? FIXTURE_SCRIPT : undefined),
  };
}

/** Builds the dialog's page into a folder of this worker's own and serves it. */
async function startFixtureServer(): Promise<{ url: string; stop: () => Promise<void> }> {
  const outDir = await mkdtemp(path.join(os.tmpdir(), 'nuvik-avatar-fixture-'));
  const output = (await build({
    root: path.join(REPO_ROOT, 'web'),
    configFile: false,
    mode: 'devserver',
    logLevel: 'warn',
    publicDir: false,
    plugins: [react(), fixturePlugin()],
    build: { outDir, emptyOutDir: true, rolldownOptions: { input: FIXTURE_ENTRY } },
  })) as Rolldown.RolldownOutput;
  const entry = output.output.find((file): file is Rolldown.OutputChunk => file.type === 'chunk' && file.isEntry);
  if (!entry) throw new Error('the fixture build has no entry script');
  await writeFile(path.join(outDir, FIXTURE_PATH), fixtureHtml(entry.fileName, [...(entry.viteMetadata?.importedCss ?? [])]));
  const server = await startPageServer(outDir);
  return {
    url: server.url,
    stop: async () => {
      await server.stop();
      await rm(outDir, { recursive: true, force: true });
    },
  };
}

interface LogEntry {
  server: string;
  method: string;
  path: string;
}

const test_ = test.extend<{ signedIn: (userId: string) => Promise<{ page: Page; token: string }> }, { fixture: string }>({
  fixture: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const { url, stop } = await startFixtureServer();
      await use(url);
      await stop();
    },
    { scope: 'worker' },
  ],

  signedIn: async ({ page, servers, fixture, control }, use) => {
    await use(async (userId) => {
      const { token } = (await control('POST', '/sessions', { userId })) as { token: string };
      await page.addInitScript(
        ({ settings, bearer }) => {
          (globalThis as Record<string, unknown>).__NUVIK_DEV_SETTINGS__ = settings;
          sessionStorage.setItem('nv_bearer_token', bearer);
          sessionStorage.setItem('nv_session_active', '1');
        },
        {
          settings: { accountBaseUrl: servers.devserver.accountUrl, messagingBaseUrl: servers.devserver.messagingUrl, stunHost: '' },
          bearer: token,
        },
      );
      await page.goto(fixture + FIXTURE_PATH);
      await expect(page.getByRole('dialog', { name: '更换头像' })).toBeVisible({ timeout: 15_000 });
      return { page, token };
    });
  },
});

async function accountUserImage(accountUrl: string, token: string): Promise<string | null> {
  const response = await fetch(`${accountUrl}/api/auth/get-session`, { headers: { authorization: `Bearer ${token}` } });
  const body = (await response.json()) as { user: { image: string | null } };
  return body.user.image;
}

/** A real picture to pick: the devserver's own letter avatar of another user. */
async function pictureFile(accountUrl: string) {
  const response = await fetch(`${accountUrl}/api/avatar/u_chen?size=300`);
  return { name: 'me.png', mimeType: 'image/png', buffer: Buffer.from(await response.arrayBuffer()) };
}

async function avatarRequests(control: (method: string, path: string) => Promise<unknown>): Promise<string[]> {
  const { entries } = (await control('GET', '/log')) as { entries: LogEntry[] };
  return entries
    .filter((entry) => entry.method !== 'OPTIONS' && /^\/api\/(account\/avatar|auth\/update-user|me\/avatar-updated)$/.test(entry.path))
    .map((entry) => `${entry.method} ${entry.path}`);
}

async function changeAvatar(page: Page, accountUrl: string) {
  await page.locator('input[type="file"]').setInputFiles(await pictureFile(accountUrl));
  const preview = page.getByRole('button', { name: '重新选择' });
  await expect(preview).toBeVisible();
  await page.getByRole('button', { name: '保存' }).click();
  await expect(page.getByRole('dialog', { name: '更换头像' })).toBeHidden();
}

test_.describe('the own avatar', () => {
  test_('changing it uploads a square WebP, sets the profile and shows the new file at once', async ({ signedIn, servers, control }) => {
    const { page, token } = await signedIn('u_lin');
    const accountUrl = servers.devserver.accountUrl;
    await control('DELETE', '/log');
    await changeAvatar(page, accountUrl);

    const image = await page.getByTestId('image').textContent();
    expect(image).toMatch(/\/api\/account\/avatar\/files\//);
    expect(await accountUserImage(accountUrl, token)).toBe(image);
    expect(await avatarRequests(control)).toEqual([
      'POST /api/account/avatar',
      'POST /api/auth/update-user',
      'POST /api/me/avatar-updated',
    ]);

    const uploaded = Buffer.from(await (await fetch(image!)).arrayBuffer());
    expect(uploaded.toString('latin1', 0, 4)).toBe('RIFF');
    expect(uploaded.toString('latin1', 8, 12)).toBe('WEBP');

    // The tile beside the dialog shows the file itself while the override lasts.
    const own = page.getByTestId('own').locator('img.fs-avatar-photo');
    await expect(own).toHaveAttribute('src', image!);
    await expect(own).toHaveClass(/is-loaded/);
    const stored = await page.evaluate(() => localStorage.getItem('nv_avatar_override'));
    expect(JSON.parse(stored!)).toEqual({ u_lin: { url: image, at: expect.any(Number) } });
  });

  test_('removing it clears the profile first, then deletes the file', async ({ signedIn, servers, control }) => {
    const { page, token } = await signedIn('u_lin');
    const accountUrl = servers.devserver.accountUrl;
    await changeAvatar(page, accountUrl);
    const image = (await page.getByTestId('image').textContent())!;
    await control('DELETE', '/log');

    await page.getByRole('button', { name: '打开对话框' }).click();
    await page.getByRole('button', { name: '移除头像' }).click();
    await expect(page.getByRole('dialog', { name: '更换头像' })).toBeHidden();

    await expect(page.getByTestId('image')).toHaveText('');
    expect(await accountUserImage(accountUrl, token)).toBeNull();
    expect(await avatarRequests(control)).toEqual([
      'POST /api/auth/update-user',
      'DELETE /api/account/avatar',
      'POST /api/me/avatar-updated',
    ]);
    expect((await fetch(image)).status).toBe(404);
    // Back to the sized address, with a version that makes the web view fetch it again.
    await expect(page.getByTestId('own').locator('img.fs-avatar-photo')).toHaveAttribute(
      'src',
      new RegExp(`^${accountUrl}/api/avatar/u_lin\\?size=\\d+&v=\\d+$`),
    );
    expect(await page.evaluate(() => localStorage.getItem('nv_avatar_override'))).toBeNull();
  });

  test_('a failed clear keeps the dialog, the profile and the file', async ({ signedIn, servers, control }) => {
    const { page, token } = await signedIn('u_lin');
    const accountUrl = servers.devserver.accountUrl;
    await changeAvatar(page, accountUrl);
    const image = (await page.getByTestId('image').textContent())!;
    await control('POST', '/faults', {
      server: 'account',
      method: 'POST',
      path: '/api/auth/update-user',
      kind: 'status',
      status: 503,
      body: { message: '服务暂不可用' },
    });
    await control('DELETE', '/log');

    await page.getByRole('button', { name: '打开对话框' }).click();
    await page.getByRole('button', { name: '移除头像' }).click();
    await expect(page.getByRole('alert')).toHaveText('服务暂不可用');
    await expect(page.getByRole('button', { name: '移除头像' })).toBeEnabled();

    expect(await avatarRequests(control)).toEqual(['POST /api/auth/update-user']);
    expect(await accountUserImage(accountUrl, token)).toBe(image);
    expect((await fetch(image)).status).toBe(200);
    await expect(page.getByTestId('image')).toHaveText(image);
  });
});
