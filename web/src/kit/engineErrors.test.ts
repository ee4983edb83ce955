import { describe, expect, it } from 'vitest';
import { engineErrorDetail, ENGINE_ERROR_NAMES, plainEngineError, type EngineSource } from './engineErrors';

const refusal = (name: string, message = 'engine words') => new DOMException(message, name);

describe('plain words for engine errors', () => {
  it.each<[EngineSource, string, string]>([
    ['microphone', 'NotFoundError', '没有找到麦克风，请检查设备是否已连接'],
    ['microphone', 'NotAllowedError', '没有麦克风的使用权限，请在系统设置中允许后重试'],
    ['microphone', 'NotReadableError', '麦克风正被其他程序占用，请关闭后重试'],
    ['camera', 'OverconstrainedError', '摄像头不支持所需的设置，请换一个设备试试'],
    ['camera', 'AbortError', '打开摄像头时被中断，请重试'],
    ['camera', 'SecurityError', '当前环境不允许使用摄像头'],
    ['device', 'NotFoundError', '没有找到设备，请检查设备是否已连接'],
    ['screen', 'NotFoundError', '没有找到可共享的屏幕或窗口'],
    ['screen', 'NotAllowedError', '屏幕共享已取消或未获允许'],
    ['screen', 'NotReadableError', '无法读取屏幕画面，请关闭占用屏幕的程序后重试'],
    ['screen', 'OverconstrainedError', '屏幕不支持所需的共享设置'],
    ['screen', 'AbortError', '屏幕共享被中断，请重试'],
    ['screen', 'SecurityError', '当前环境不允许共享屏幕'],
  ])('%s, %s', (source, name, sentence) => {
    expect(plainEngineError(refusal(name), source)).toBe(sentence);
  });

  it.each<[string, unknown]>([
    ['an unknown name', refusal('InvalidStateError')],
    ['an Error', new Error('Requested device not found')],
    ['a bare text', 'NotFoundError'],
    ['nothing', undefined],
    ['an object whose name is not a text', { name: 42 }],
  ])('%s gets the general sentence', (_case, error) => {
    expect(plainEngineError(error, 'microphone')).toBe('麦克风暂时无法使用，请稍后重试');
    expect(plainEngineError(error, 'screen')).toBe('屏幕共享暂时无法开始，请稍后重试');
  });

  it('a known name is read from any object, not only a DOMException', () => {
    expect(plainEngineError({ name: 'NotAllowedError', message: 'Permission denied' }, 'camera')).toBe(
      '没有摄像头的使用权限，请在系统设置中允许后重试',
    );
  });

  it('no sentence shows the engine\'s name or words, and each name reads differently', () => {
    for (const source of ['microphone', 'camera', 'device', 'screen'] as const) {
      const sentences = ENGINE_ERROR_NAMES.map((name) => plainEngineError(refusal(name, 'Requested device not found'), source));
      expect(new Set(sentences).size).toBe(ENGINE_ERROR_NAMES.length);
      for (const sentence of sentences) expect(sentence).not.toMatch(/[A-Za-z]/);
    }
  });
});

describe('engine words for the console', () => {
  it.each<[string, unknown, string]>([
    ['a DOMException', refusal('NotAllowedError', 'Invalid state'), 'NotAllowedError: Invalid state'],
    ['a plain Error keeps only its message', new Error('boom'), 'boom'],
    ['a name without a message', { name: 'AbortError', message: '' }, 'AbortError'],
    ['a host refusal text', '找不到该捕获来源（可能已关闭）', '找不到该捕获来源（可能已关闭）'],
    ['anything else', 42, '42'],
  ])('%s', (_case, reason, text) => {
    expect(engineErrorDetail(reason)).toBe(text);
  });
});
