import type { MessageRecord } from '../../messaging/api';

export const RECORD_PREVIEW_LINES = 3;
export const RECORD_FALLBACK_TITLE = '聊天记录';

export function recordTitleOf(record: MessageRecord): string {
  return record.title || RECORD_FALLBACK_TITLE;
}

/** The preview lines a bubble shows. */
export function recordPreviewOf(record: MessageRecord): readonly string[] {
  return record.preview.slice(0, RECORD_PREVIEW_LINES);
}
