import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { expect, test } from '@playwright/test';
import { type AccessibleNode, applicationsOf, BusConnection, childrenOf, nameOf } from './atspiBus';
import { type CdpPage, HOST_BINARY, launchHost, type HostProcess } from './hostProcess';

// The host's file dialogs on a Chinese desktop: the toolkit's own texts read in Chinese; the
// save dialog opens in the user's pictures folder for a picture and in the downloads folder
// for anything else, as the XDG user dirs name them, and the page's file picker in the home
// folder. The dialog's texts are read from the
// accessibility tree the toolkit publishes over AT-SPI, as a screen reader reads them; the
// folder from the path the dialog answers when accepted as it opened.

// Built beside the host binary.
const PRESS_RETURN = join(dirname(HOST_BINARY), 'press_return');

// What the toolkit's Chinese catalogue calls "Look in:", "File name:", "Save" and "Cancel".
const CHINESE_TEXTS = ['查找范围：', '文件名称(N)：', '保存(S)', '取消'];
const ENGLISH_TEXT = /^(Look in|File name|Save|Cancel|Back|Forward|Detail View)\b/;

interface Shown {
  title: string;
  texts: string[];
}

/** The title and the names of every node of the host's first top-level window titled one of
 * `titles`; null while there is none. */
async function windowTexts(titles: readonly string[]): Promise<Shown | null> {
  for (const application of await applicationsOf(bus, host.child.pid ?? -1)) {
    for (const window of await childrenOf(bus, application)) {
      const title = await nameOf(bus, window);
      if (!titles.includes(title)) continue;
      const texts: string[] = [];
      const walk = async (node: AccessibleNode) => {
        for (const child of await childrenOf(bus, node)) {
          texts.push(await nameOf(bus, child));
          await walk(child);
        }
      };
      await walk(window);
      return { title, texts };
    }
  }
  return null;
}

/** Waits until the host shows a window titled one of `titles` that reads `folder`, and answers
 * what windowTexts reads of it then. */
async function shownWindow(titles: readonly string[], folder: string): Promise<Shown> {
  let shown: Shown | null = null;
  await expect
    .poll(async () => (shown = await windowTexts(titles)), { timeout: 10_000 })
    .toEqual({ title: expect.any(String), texts: expect.arrayContaining([folder]) });
  return shown ?? { title: '', texts: [] };
}

let host: HostProcess;
let home: string;
let bus: BusConnection;
const folders = { pictures: '', downloads: '' };

test.beforeAll(async () => {
  test.skip(!process.env.DBUS_SESSION_BUS_ADDRESS, 'needs the desktop session (scripts/desktop-session.sh)');
  // The accessibility bus starts on demand from the session bus; its socket goes under the
  // session's own runtime folder, not a home folder that sessions side by side would share.
  const runtime = process.env.XDG_RUNTIME_DIR ?? mkdtempSync(join(tmpdir(), 'nuvik-a11y-'));
  execFileSync('gdbus', [
    'call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
    '--method', 'org.freedesktop.DBus.UpdateActivationEnvironment',
    `{'XDG_RUNTIME_DIR': '${runtime}', 'DISPLAY': '${process.env.DISPLAY ?? ''}'}`,
  ]);
  const reply = execFileSync('gdbus', [
    'call', '--session', '--dest', 'org.a11y.Bus', '--object-path', '/org/a11y/bus', '--method', 'org.a11y.Bus.GetAddress',
  ], { encoding: 'utf8' });
  bus = await BusConnection.open(/'(.*)'/.exec(reply)?.[1] ?? '');
});

test.afterAll(() => bus?.close());

test.beforeEach(() => {
  home = mkdtempSync(join(tmpdir(), 'nuvik-dirs-'));
  folders.pictures = join(home, '图片');
  folders.downloads = join(home, '下载');
  for (const folder of Object.values(folders)) mkdirSync(folder);
  mkdirSync(join(home, 'config'));
  writeFileSync(
    join(home, 'config/user-dirs.dirs'),
    `XDG_PICTURES_DIR="${folders.pictures}"\nXDG_DOWNLOAD_DIR="${folders.downloads}"\n`,
  );
});

test.afterEach(() => {
  host?.kill();
  rmSync(home, { recursive: true, force: true });
});

/** Opens the save dialog with `options` under a title of this test's own; answers its texts
 * once it shows `folder` and the path it answers when accepted as proposed. */
async function openAndAccept(page: CdpPage, title: string, options: object, folder: string): Promise<{ texts: string[]; picked: unknown }> {
  await page.evaluate(
    `window.__picked = window.__NUVIK_HOST__.invoke('plugin:dialog|save', { options: ${JSON.stringify({ ...options, title })} }); true`,
  );
  const { texts } = await shownWindow([title], folder);
  execFileSync(PRESS_RETURN, [title]);
  return { texts, picked: await page.evaluate('window.__picked') };
}

/** The host's environment on a desktop in `lang`, with this test's home and user dirs. */
const desktop = (lang = 'zh_CN.UTF-8') => ({
  LANG: lang,
  LC_ALL: lang,
  HOME: home,
  XDG_CONFIG_HOME: join(home, 'config'),
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON: '1',
});

test('under zh_CN the save dialog reads in Chinese and opens in the XDG pictures or downloads folder', async () => {
  host = await launchHost({ env: desktop() });
  const page = await host.page();
  const cases = [
    {
      what: 'picture',
      options: { defaultPath: '名片.png', filters: [{ name: 'PNG 图片', extensions: ['png'] }] },
      folder: 'pictures',
      name: '名片.png',
    },
    { what: 'file', options: { defaultPath: '../资料.zip' }, folder: 'downloads', name: '资料.zip' },
  ] as const;
  for (const c of cases) {
    const { texts, picked } = await openAndAccept(page, `${c.what} ${basename(home)}`, c.options, folders[c.folder]);
    // The folder box shows the folder the dialog opened in.
    expect(texts, c.what).toEqual(expect.arrayContaining([...CHINESE_TEXTS, folders[c.folder]]));
    expect(texts.filter((text) => ENGLISH_TEXT.test(text)), c.what).toEqual([]);
    expect(picked, c.what).toBe(join(folders[c.folder], c.name));
  }
  page.close();
});

test('the page\'s file picker reads in the desktop\'s language, English without a catalogue, and opens in the home folder', async () => {
  const cases = [
    { lang: 'zh_CN.UTF-8', title: '打开', texts: ['查找范围：', '文件名称(N)：', '取消'] },
    { lang: 'C.UTF-8', title: 'Open', texts: ['Look in:', 'File name:', 'Cancel'] },
  ];
  for (const c of cases) {
    host = await launchHost({ env: desktop(c.lang) });
    const page = await host.page();
    // A file input opens its picker only on the user's own gesture, which this evaluation is.
    await page.send('Runtime.evaluate', {
      expression: "const input = document.createElement('input'); input.type = 'file'; document.body.append(input); input.click(); true",
      userGesture: true,
    });
    const shown = await shownWindow(cases.map((other) => other.title), home);
    expect(shown.title, c.lang).toBe(c.title);
    expect(shown.texts, c.lang).toEqual(expect.arrayContaining([...c.texts, home]));
    page.close();
    host.kill();
    await host.exited;
  }
});
