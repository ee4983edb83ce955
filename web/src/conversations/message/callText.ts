import type { MessageCall } from '../../messaging';
import { formatDuration } from '../../theme/format';

export const CALL_STATUS_TEXT: Readonly<Record<string, string>> = {
  missed: '未接听',
  declined: '已拒绝',
  canceled: '已取消',
  // answered, but the media connection between the two never came up
  failed: '通话连接失败',
};

export function callKindName(kind: string): string {
  return kind === 'video' ? '视频通话' : '语音通话';
}

export function callRecordText(call: Pick<MessageCall, 'kind' | 'status'> & { durationSec?: number | null }): string {
  if (call.status === 'completed') return `通话时长 ${formatDuration(call.durationSec ?? 0)}`;
  return Object.hasOwn(CALL_STATUS_TEXT, call.status) ? (CALL_STATUS_TEXT[call.status] ?? '') : callKindName(call.kind);
}
