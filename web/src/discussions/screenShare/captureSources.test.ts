import { describe, expect, it, vi } from 'vitest';
import { captureThumbnail, hostCaptureRefusal, listCaptureSources, NOT_IN_DESKTOP_HOST, type CaptureHost } from './captureSources';

const hostAnswering = (reply: () => Promise<unknown>, available = true) => {
  const invoke = vi.fn(reply);
  return { host: { available, invoke } as unknown as CaptureHost, invoke };
};

describe('listCaptureSources', () => {
  it('gives the host list in its order, keeping only well-formed sources', async () => {
    const { host, invoke } = hostAnswering(async () => [
      { id: 'display:1', name: '整个屏幕 · 1', kind: 'monitor', extra: 1 },
      { id: 'window:7', name: '窗口 · 记事本', kind: 'window' },
      { id: 'window:8', name: 9, kind: 'window' },
      { id: 'tab:1', name: '标签页', kind: 'tab' },
      null,
    ]);
    expect(await listCaptureSources(host)).toEqual([
      { id: 'display:1', name: '整个屏幕 · 1', kind: 'monitor' },
      { id: 'window:7', name: '窗口 · 记事本', kind: 'window' },
    ]);
    expect(invoke).toHaveBeenCalledWith('list_capture_sources');
  });

  it.each([
    ['outside the host', hostAnswering(async () => [{ id: 'display:1', name: 'x', kind: 'monitor' }], false)],
    ['when the host refuses', hostAnswering(async () => Promise.reject('此系统不支持原生屏幕捕获'))],
    ['when the reply is not a list', hostAnswering(async () => ({ sources: [] }))],
  ])('is empty %s', async (_name, { host }) => {
    expect(await listCaptureSources(host)).toEqual([]);
  });

  it('does not ask a host that does not answer capture commands', async () => {
    const { host, invoke } = hostAnswering(async () => [], false);
    await listCaptureSources(host);
    await captureThumbnail('display:1', host);
    expect(invoke).not.toHaveBeenCalled();
  });
});

describe('captureThumbnail', () => {
  it('gives the image address the host returns for the source', async () => {
    const { host, invoke } = hostAnswering(async () => 'data:image/jpeg;base64,/9j/');
    expect(await captureThumbnail('window:7', host)).toBe('data:image/jpeg;base64,/9j/');
    expect(invoke).toHaveBeenCalledWith('capture_thumbnail', { sourceId: 'window:7' });
  });

  it.each([
    ['a refusal', () => Promise.reject('缩略图捕获超时')],
    ['an empty text', async () => ''],
    ['a reply that is not text', async () => null],
  ])('gives nothing for %s', async (_name, reply) => {
    expect(await captureThumbnail('window:7', hostAnswering(reply).host)).toBeNull();
  });
});

describe('hostCaptureRefusal', () => {
  it.each<[string, ReturnType<typeof hostAnswering>, string | null]>([
    ['a host that lists its sources', hostAnswering(async () => []), null],
    ['a host without an X display', hostAnswering(async () => Promise.reject('此系统不支持原生屏幕捕获')), '此系统不支持原生屏幕捕获'],
    ['a failed enumeration', hostAnswering(async () => Promise.reject(new Error('无法连接 X 显示服务器'))), '无法连接 X 显示服务器'],
    ['a reply that is not a list', hostAnswering(async () => 'display:1'), '屏幕列表无法识别'],
    ['a page outside the host', hostAnswering(async () => [], false), NOT_IN_DESKTOP_HOST],
  ])('%s → %j', async (_name, { host }, expected) => {
    expect(await hostCaptureRefusal(host)).toBe(expected);
  });
});
