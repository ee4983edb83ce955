// Limits and decisions of the create-group and join-group dialogs.

/** A group's join code is exactly this many digits. */
export const GROUP_CODE_LENGTH = 9;
export const GROUP_NAME_MAX_LENGTH = 30;
/** Members chosen in one creation. */
export const MAX_NEW_GROUP_MEMBERS = 50;
export const JOIN_FIELD_MAX_LENGTH = 30;
export const JOIN_NOTE_MAX_LENGTH = 100;
export const MIN_KEYWORD_LENGTH = 2;
export const KEYWORD_SEARCH_DELAY_MS = 300;

export const CREATE_FAILED_TEXT = '创建失败，请稍后重试';
export const GROUP_SEARCH_FAILED_TEXT = '搜索失败，请稍后重试';
export const JOIN_FAILED_TEXT = '加入失败，请稍后重试';

export function canCreateGroup(selectedCount: number, busy: boolean): boolean {
  return selectedCount > 0 && selectedCount <= MAX_NEW_GROUP_MEMBERS && !busy;
}

/**
 * What the join dialog's first field holds: digits only (or nothing) are a join code, anything
 * else a group-name keyword, searched only once it is long enough.
 */
export type JoinInput =
  | { kind: 'code'; code: string; joinable: boolean }
  | { kind: 'keyword'; keyword: string; searchable: boolean };

export function readJoinInput(text: string): JoinInput {
  const trimmed = text.trim();
  if (/^\d*$/.test(trimmed)) return { kind: 'code', code: trimmed, joinable: trimmed.length === GROUP_CODE_LENGTH };
  return { kind: 'keyword', keyword: trimmed, searchable: [...trimmed].length >= MIN_KEYWORD_LENGTH };
}
