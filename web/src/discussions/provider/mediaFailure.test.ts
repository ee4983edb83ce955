import { afterEach, describe, expect, it, vi } from 'vitest';
import { mediaFailureText } from './mediaFailure';

afterEach(() => vi.restoreAllMocks());

describe('the room\'s notice for a device or share that cannot start', () => {
  it.each<[string, string, unknown[], string]>([
    ['a missing microphone', '无法打开麦克风', [new DOMException('Requested device not found', 'NotFoundError')], '无法打开麦克风：没有找到麦克风，请检查设备是否已连接'],
    ['a refused camera', '无法打开摄像头', [new DOMException('Permission denied', 'NotAllowedError')], '无法打开摄像头：没有摄像头的使用权限，请在系统设置中允许后重试'],
    ['a refused display capture', '无法共享屏幕', [new DOMException('Invalid state', 'NotAllowedError')], '无法共享屏幕：屏幕共享已取消或未获允许'],
    [
      'the host\'s refusal, then the browser\'s',
      '无法共享屏幕',
      ['找不到该捕获来源（可能已关闭）', new DOMException('Invalid state', 'NotAllowedError')],
      '无法共享屏幕：找不到该捕获来源（可能已关闭）；屏幕共享已取消或未获允许',
    ],
    [
      'the host\'s refusal as an error, then the browser\'s',
      '无法共享屏幕',
      [new Error('找不到该捕获来源（可能已关闭）'), new DOMException('Invalid state', 'NotAllowedError')],
      '无法共享屏幕：找不到该捕获来源（可能已关闭）；屏幕共享已取消或未获允许',
    ],
    ['an engine error in English', '无法共享屏幕', [new Error('Could not start video source')], '无法共享屏幕：屏幕共享暂时无法开始，请稍后重试'],
    ['an unknown engine error', '无法打开麦克风', [new TypeError('getUserMedia is not a function')], '无法打开麦克风：麦克风暂时无法使用，请稍后重试'],
    ['a request this table does not know', '无法打开扬声器', [new DOMException('x', 'NotFoundError')], '无法打开扬声器：没有找到设备，请检查设备是否已连接'],
  ])('%s', (_case, what, errors, text) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(mediaFailureText(what, ...errors)).toBe(text);
  });

  it('writes the engine\'s own words to the console, and only there', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const text = mediaFailureText('无法共享屏幕', '此系统不支持原生屏幕捕获', new DOMException('Requested device not found', 'NotFoundError'));
    expect(text).not.toContain('Requested device not found');
    expect(text).not.toContain('NotFoundError');
    expect(warn.mock.calls).toEqual([['无法共享屏幕:', 'NotFoundError: Requested device not found']]);
  });
});
