import { execFileSync } from 'node:child_process';
import { closeSync, constants, existsSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { expect, test } from '@playwright/test';
import { type CdpPage, launchHost, type HostProcess } from './hostProcess';

// save_file through the real binary: the page may have the host write only a regular file
// that the host's own save dialog answered in this run, as the QR card's save does; a path
// the page makes up, or a named pipe with no reader (which once held the main thread for
// good), is refused at once and the host keeps answering. The page only suggests a file
// name: the dialog proposes its last part, in the user's pictures folder for a picture.

const PRESS_RETURN = join(resolve(import.meta.dirname, '../../..'), 'build/host/press_return');
const NOT_ANSWERED = '不允许的路径: 不是保存对话框选择的文件';

let host: HostProcess;
let folder: string;
let config: string;

// The test's folder is the user's pictures folder, where the dialog then opens for the card.
test.beforeEach(() => {
  folder = mkdtempSync(join(tmpdir(), 'nuvik-save-'));
  config = mkdtempSync(join(tmpdir(), 'nuvik-config-'));
  writeFileSync(join(config, 'user-dirs.dirs'), `XDG_PICTURES_DIR="${folder}"\n`);
});

test.afterEach(() => {
  host?.kill();
  rmSync(folder, { recursive: true, force: true });
  rmSync(config, { recursive: true, force: true });
});

/** Saves to `pipe` and answers the reply; a host held on the pipe is let go after 5 s, so
 * that the test fails instead of hanging. */
async function saveToPipe(page: CdpPage, pipe: string): Promise<unknown> {
  const pending = page.invoke('save_file', { path: pipe, bytes: [1, 2, 3] });
  const late = new Promise((settle) => setTimeout(() => settle('no answer'), 5_000));
  const answer = await Promise.race([pending, late]);
  if (answer === 'no answer') closeSync(openSync(pipe, constants.O_RDONLY | constants.O_NONBLOCK));
  return answer;
}

test('the file picked in the save dialog is written; a pipe put in its place is refused at once', async () => {
  host = await launchHost({ env: { XDG_CONFIG_HOME: config } });
  const page = await host.page();
  const card = join(folder, 'card.png');
  // A title of its own (in ASCII, as the window name is read), so that only this test's dialog
  // is accepted while other hosts run. The suggested folder is not the dialog's.
  const title = `save ${basename(folder)}`;
  const options = { title, defaultPath: '/etc/card.png', filters: [{ name: 'PNG 图片', extensions: ['png'] }] };
  await page.evaluate(
    `window.__picked = window.__NUVIK_HOST__.invoke('plugin:dialog|save', { options: ${JSON.stringify(options)} }); true`,
  );
  execFileSync(PRESS_RETURN, [title]);
  expect(await page.evaluate('window.__picked')).toBe(card);

  expect(await page.invoke('save_file', { path: card, bytes: [137, 80, 78, 71] })).toEqual({ ok: true, value: null });
  expect([...readFileSync(card)]).toEqual([137, 80, 78, 71]);

  rmSync(card);
  execFileSync('mkfifo', [card]);
  expect(await saveToPipe(page, card)).toEqual({ ok: false, error: '不允许的路径: 不是普通文件' });
  expect((await page.invoke('greet', { name: 'still here' })).ok).toBe(true);
  page.close();
});

test('a path the save dialog did not answer is refused at once, a pipe included', async () => {
  host = await launchHost({ env: { XDG_CONFIG_HOME: config } });
  const page = await host.page();
  const pipe = join(folder, 'pipe');
  execFileSync('mkfifo', [pipe]);
  const kept = join(folder, 'kept.txt');
  writeFileSync(kept, 'keep');

  expect(await saveToPipe(page, pipe)).toEqual({ ok: false, error: NOT_ANSWERED });
  expect(await page.invoke('save_file', { path: kept, bytes: [104, 105] })).toEqual({ ok: false, error: NOT_ANSWERED });
  const madeUp = join(folder, 'new.txt');
  expect(await page.invoke('save_file', { path: madeUp, bytes: [104, 105] })).toEqual({ ok: false, error: NOT_ANSWERED });
  expect(readFileSync(kept, 'utf8')).toBe('keep');
  expect(existsSync(madeUp)).toBe(false);
  expect((await page.invoke('greet', { name: 'still here' })).ok).toBe(true);
  page.close();
});
