import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { expect, test } from '@playwright/test';
import { type CdpPage, HOST_BINARY, launchHost, type HostProcess } from './hostProcess';

// The host's file dialogs on a Chinese desktop: the toolkit's own texts read in Chinese; the
// save dialog opens in the user's pictures folder for a picture and in the downloads folder
// for anything else, as the XDG user dirs name them, and the page's file picker in the home
// folder. The dialog's texts are read from the
// accessibility tree the toolkit publishes over AT-SPI, as a screen reader reads them; the
// folder from the path the dialog answers when accepted as it opened.

// Built beside the host binary.
const PRESS_RETURN = join(dirname(HOST_BINARY), 'press_return');
const ROOT = '/org/a11y/atspi/accessible/root';
const ACCESSIBLE = 'org.a11y.atspi.Accessible';
// A child the toolkit lists but does not publish.
const NO_NODE = '/org/a11y/atspi/null';

// What the toolkit's Chinese catalogue calls "Look in:", "File name:", "Save" and "Cancel".
const CHINESE_TEXTS = ['查找范围：', '文件名称(N)：', '保存(S)', '取消'];
const ENGLISH_TEXT = /^(Look in|File name|Save|Cancel|Back|Forward|Detail View)\b/;

interface Node {
  bus: string;
  path: string;
}

function busctl<T>(address: string, ...args: string[]): T {
  const out = execFileSync('busctl', [`--address=${address}`, '--json=short', ...args], { encoding: 'utf8' });
  return (JSON.parse(out) as { data: T }).data;
}

const children = (address: string, node: Node): Node[] =>
  busctl<[[string, string][]]>(address, 'call', node.bus, node.path, ACCESSIBLE, 'GetChildren')[0]
    .filter(([, path]) => path !== NO_NODE)
    .map(([bus, path]) => ({ bus, path }));

const nameOf = (address: string, node: Node): string =>
  busctl<string>(address, 'get-property', node.bus, node.path, ACCESSIBLE, 'Name');

/** The title and the names of every node of the first top-level window, of any application
 * on the accessibility bus, titled one of `titles`; null while there is none. */
function windowTexts(address: string, titles: readonly string[]): { title: string; texts: string[] } | null {
  const registry = { bus: 'org.a11y.atspi.Registry', path: ROOT };
  for (const application of children(address, registry)) {
    for (const window of children(address, application)) {
      const title = nameOf(address, window);
      if (!titles.includes(title)) continue;
      const texts: string[] = [];
      const walk = (node: Node) => {
        for (const child of children(address, node)) {
          texts.push(nameOf(address, child));
          walk(child);
        }
      };
      walk(window);
      return { title, texts };
    }
  }
  return null;
}

/** Waits for a window titled one of `titles` and answers what windowTexts reads of it. */
async function shownWindow(titles: readonly string[]): Promise<{ title: string; texts: string[] }> {
  let shown: ReturnType<typeof windowTexts> = null;
  await expect.poll(() => (shown = windowTexts(address, titles)) !== null, { timeout: 10_000 }).toBe(true);
  return shown ?? { title: '', texts: [] };
}

let host: HostProcess;
let home: string;
let address: string;
const folders = { pictures: '', downloads: '' };

test.beforeAll(() => {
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
  address = /'(.*)'/.exec(reply)?.[1] ?? '';
});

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
 * once it is shown and the path it answers when accepted as proposed. */
async function openAndAccept(page: CdpPage, title: string, options: object): Promise<{ texts: string[]; picked: unknown }> {
  await page.evaluate(
    `window.__picked = window.__NUVIK_HOST__.invoke('plugin:dialog|save', { options: ${JSON.stringify({ ...options, title })} }); true`,
  );
  const { texts } = await shownWindow([title]);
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
    const { texts, picked } = await openAndAccept(page, `${c.what} ${basename(home)}`, c.options);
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
    const shown = await shownWindow(cases.map((other) => other.title));
    expect(shown.title, c.lang).toBe(c.title);
    expect(shown.texts, c.lang).toEqual(expect.arrayContaining([...c.texts, home]));
    page.close();
    host.kill();
    await host.exited;
  }
});
