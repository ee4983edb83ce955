// What the user reads when the engine refuses a device or a capture: one plain sentence per
// known error name, a general one for any other. The engine's own words ("NotFoundError:
// Requested device not found") are for the console only.

export type EngineSource = 'microphone' | 'camera' | 'device' | 'screen';

export const ENGINE_ERROR_NAMES = [
  'NotFoundError',
  'NotAllowedError',
  'NotReadableError',
  'OverconstrainedError',
  'AbortError',
  'SecurityError',
] as const;

type EngineErrorName = (typeof ENGINE_ERROR_NAMES)[number];
type Sentences = Record<EngineErrorName | 'other', string>;

const deviceSentences = (device: string): Sentences => ({
  NotFoundError: `没有找到${device}，请检查设备是否已连接`,
  NotAllowedError: `没有${device}的使用权限，请在系统设置中允许后重试`,
  NotReadableError: `${device}正被其他程序占用，请关闭后重试`,
  OverconstrainedError: `${device}不支持所需的设置，请换一个设备试试`,
  AbortError: `打开${device}时被中断，请重试`,
  SecurityError: `当前环境不允许使用${device}`,
  other: `${device}暂时无法使用，请稍后重试`,
});

const SENTENCES: Record<EngineSource, Sentences> = {
  microphone: deviceSentences('麦克风'),
  camera: deviceSentences('摄像头'),
  device: deviceSentences('设备'),
  screen: {
    NotFoundError: '没有找到可共享的屏幕或窗口',
    NotAllowedError: '屏幕共享已取消或未获允许',
    NotReadableError: '无法读取屏幕画面，请关闭占用屏幕的程序后重试',
    OverconstrainedError: '屏幕不支持所需的共享设置',
    AbortError: '屏幕共享被中断，请重试',
    SecurityError: '当前环境不允许共享屏幕',
    other: '屏幕共享暂时无法开始，请稍后重试',
  },
};

const isKnownName = (name: unknown): name is EngineErrorName =>
  typeof name === 'string' && (ENGINE_ERROR_NAMES as readonly string[]).includes(name);

/** The sentence shown to the user for an engine error from this source. */
export function plainEngineError(error: unknown, source: EngineSource): string {
  const name = typeof error === 'object' && error !== null ? (error as { name?: unknown }).name : undefined;
  return SENTENCES[source][isKnownName(name) ? name : 'other'];
}

/** The engine's own words as one line for the console: "NotAllowedError: Invalid state" for a
 * DOMException or an Error (whose text form is "[object DOMException]" in some engines), a text
 * as it is. */
export function engineErrorDetail(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (typeof reason === 'object' && reason !== null) {
    const { name, message } = reason as { name?: unknown; message?: unknown };
    if (typeof message === 'string' && message !== '') {
      return typeof name === 'string' && name !== '' && name !== 'Error' ? `${name}: ${message}` : message;
    }
    if (typeof name === 'string' && name !== '') return name;
  }
  return String(reason);
}
