import { describe, expect, it, vi } from 'vitest';
import { createNotifier, type NotifyEnvironment, type WebNotificationApi } from './notify';

function hostEnv(granted: boolean, requested: 'granted' | 'denied' | 'default' = 'denied') {
  const plugin = {
    isPermissionGranted: vi.fn(async () => granted),
    requestPermission: vi.fn(async () => requested),
    sendNotification: vi.fn(async (_options: { title: string; body?: string; tag?: string }) => undefined),
  };
  const loadPlugin = vi.fn(async () => plugin);
  const env: NotifyEnvironment = { desktopHost: true, loadPlugin, web: () => undefined };
  return { env, plugin, loadPlugin };
}

function webEnv(permission: 'granted' | 'denied' | 'default', answer: 'granted' | 'denied' | 'default' = 'denied') {
  const web = {
    permission,
    requestPermission: vi.fn(async () => answer),
    show: vi.fn((_title: string, _body: string, _tag?: string) => undefined),
  } satisfies WebNotificationApi;
  const loadPlugin = vi.fn(async () => {
    throw new Error('no plugin outside the host');
  });
  const env: NotifyEnvironment = { desktopHost: false, loadPlugin, web: () => web };
  return { env, web, loadPlugin };
}

describe('permission', () => {
  it.each([
    ['host, already granted', () => hostEnv(true).env, true],
    ['host, granted on request', () => hostEnv(false, 'granted').env, true],
    ['host, request dismissed', () => hostEnv(false, 'default').env, false],
    ['host, refused', () => hostEnv(false, 'denied').env, false],
    ['browser, granted', () => webEnv('granted').env, true],
    ['browser, asked and granted', () => webEnv('default', 'granted').env, true],
    ['browser, asked and dismissed', () => webEnv('default', 'default').env, false],
    ['browser, denied', () => webEnv('denied').env, false],
    ['browser without the interface', (): NotifyEnvironment => ({ ...webEnv('granted').env, web: () => undefined }), false],
  ])('%s', async (_case, makeEnv, expected) => {
    const notifier = createNotifier(makeEnv());
    expect(await notifier.ensurePermission()).toBe(expected);
    expect(notifier.permission).toBe(expected ? 'granted' : 'denied');
  });

  it('a failing plugin counts as denied', async () => {
    const { env, plugin } = hostEnv(false);
    plugin.isPermissionGranted.mockRejectedValue('Command not found');
    const notifier = createNotifier(env);
    expect(await notifier.ensurePermission()).toBe(false);
  });

  it('asks once per page life: a refusal is not asked again, even when asked twice at once', async () => {
    const { env, plugin, loadPlugin } = hostEnv(false, 'denied');
    const notifier = createNotifier(env);
    const answers = await Promise.all([notifier.ensurePermission(), notifier.ensurePermission()]);
    expect(answers).toEqual([false, false]);
    await notifier.show('标题', '正文');
    expect(await notifier.ensurePermission()).toBe(false);
    expect(plugin.requestPermission).toHaveBeenCalledTimes(1);
    expect(loadPlugin).toHaveBeenCalledTimes(1);
    expect(plugin.sendNotification).not.toHaveBeenCalled();
  });

  it('a browser refusal is not asked again', async () => {
    const { env, web } = webEnv('default', 'denied');
    const notifier = createNotifier(env);
    await notifier.show('a', 'b');
    await notifier.show('a', 'b');
    expect(web.requestPermission).toHaveBeenCalledTimes(1);
    expect(web.show).not.toHaveBeenCalled();
  });
});

describe('show', () => {
  it('sends title and body through the plugin inside the host, never the web interface', async () => {
    const { env, plugin } = hostEnv(true);
    const web = webEnv('granted').web;
    const notifier = createNotifier({ ...env, web: () => web });
    await notifier.show('产品小分队', '周梦琪：收到！');
    await notifier.show('产品小分队', '周梦琪：好的', 'g_team');
    expect(plugin.sendNotification.mock.calls).toEqual([
      [{ title: '产品小分队', body: '周梦琪：收到！' }],
      [{ title: '产品小分队', body: '周梦琪：好的', tag: 'g_team' }],
    ]);
    expect(web.show).not.toHaveBeenCalled();
  });

  it('uses the web interface in a browser, with the tag, and never loads the plugin', async () => {
    const { env, web, loadPlugin } = webEnv('granted');
    await createNotifier(env).show('浩然', '下午开会', 'c_chen');
    expect(web.show).toHaveBeenCalledWith('浩然', '下午开会', 'c_chen');
    expect(loadPlugin).not.toHaveBeenCalled();
  });

  it('ignores a failing send', async () => {
    const { env, plugin } = hostEnv(true);
    plugin.sendNotification.mockRejectedValue('boom');
    await expect(createNotifier(env).show('a', 'b')).resolves.toBeUndefined();
    const browser = webEnv('granted');
    browser.web.show.mockImplementation(() => {
      throw new TypeError('Illegal constructor');
    });
    await expect(createNotifier(browser.env).show('a', 'b')).resolves.toBeUndefined();
  });
});
