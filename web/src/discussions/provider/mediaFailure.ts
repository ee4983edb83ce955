// What the room tells the user when a device or a share cannot start: the request, then why in
// plain words, so that a refusal never passes for success. The engine's own words go to the
// console; a host's refusal is already a sentence and is shown as it is.

import { engineErrorDetail, plainEngineError, type EngineSource } from '../../kit/engineErrors';

const SOURCES: Record<string, EngineSource> = {
  无法打开麦克风: 'microphone',
  无法打开摄像头: 'camera',
  无法共享屏幕: 'screen',
};

/** A refusal in our own words: a text, or a plain error carrying the host's Chinese sentence
 * (the engine's errors have names and English messages). */
function ownSentence(error: unknown): string | null {
  if (typeof error === 'string') return error;
  if (error instanceof Error && error.name === 'Error' && /[\u4e00-\u9fff]/.test(error.message)) return error.message;
  return null;
}

/** "无法打开麦克风：没有找到麦克风，请检查设备是否已连接"; several reasons in the order they came. */
export function mediaFailureSentence(what: string, ...errors: unknown[]): string {
  const source = SOURCES[what] ?? 'device';
  const reasons = errors.map((error) => ownSentence(error) ?? plainEngineError(error, source));
  return `${what}：${reasons.join('；')}`;
}

/** The sentence for the user; the engine's own words are written to the console. */
export function mediaFailureText(what: string, ...errors: unknown[]): string {
  for (const error of errors) {
    if (typeof error !== 'string') console.warn(`${what}:`, engineErrorDetail(error));
  }
  return mediaFailureSentence(what, ...errors);
}
