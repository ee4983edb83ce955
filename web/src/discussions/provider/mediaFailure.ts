// What the room tells the user when a device or a share cannot start: the request, the likely
// cause by the error's name, and the error itself, so that a refusal never passes for success.

import { errorText } from '../screenShare';

const CAUSES: Record<string, string> = {
  NotFoundError: '没有找到可用的设备',
  NotAllowedError: '请求被拒绝',
  NotReadableError: '设备被占用或无法读取',
  OverconstrainedError: '设备不满足要求',
  AbortError: '请求被中止',
  SecurityError: '页面不允许访问设备',
};

function reasonOf(error: unknown): string {
  const text = errorText(error);
  const name = typeof error === 'object' && error !== null ? (error as { name?: unknown }).name : undefined;
  const cause = typeof name === 'string' ? CAUSES[name] : undefined;
  return cause ? `${cause}（${text}）` : text;
}

/** "无法打开麦克风：没有找到可用的设备（NotFoundError: …）"; several reasons in the order they came. */
export function mediaFailureText(what: string, ...errors: unknown[]): string {
  return `${what}：${errors.map(reasonOf).join('；')}`;
}
