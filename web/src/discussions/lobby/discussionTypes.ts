// The kinds of discussion, the lobby's filter and the limits of the create and join-by-code fields.

import type { Discussion, DiscussionType } from '../../messaging/api';
import { limitCharacters } from '../../kit/characterLimit';

export interface DiscussionTypeEntry {
  key: DiscussionType;
  label: string;
}

export const DISCUSSION_TYPES: readonly DiscussionTypeEntry[] = [
  { key: 'meeting', label: '会议' },
  { key: 'game', label: '游戏' },
  { key: 'study', label: '学习' },
  { key: 'chat', label: '闲聊' },
  { key: 'other', label: '其他' },
];

const OTHER_LABEL = '其他';

/** The label of a type key; a key the page does not know reads as "其他". */
export function discussionTypeLabel(key: string): string {
  return DISCUSSION_TYPES.find((entry) => entry.key === key)?.label ?? OTHER_LABEL;
}

/** How often the lobby reloads the live rooms while it is shown. */
export const DISCUSSION_POLL_MS = 6_000;

export const DISCUSSION_TITLE_MAX_LENGTH = 40;
export const DISCUSSION_CODE_MAX_DIGITS = 11;

/** The title as typed over the one held, cut to the limit by characters (a pair of surrogates is one character). */
export function limitDiscussionTitle(typed: string, held = ''): string {
  return limitCharacters(typed, DISCUSSION_TITLE_MAX_LENGTH, held);
}

/** Only the digits of what was typed or pasted, cut to the limit. */
export function readDiscussionCode(text: string): string {
  return text.replace(/\D/g, '').slice(0, DISCUSSION_CODE_MAX_DIGITS);
}

/** The lobby's filter: every room, or the rooms of one type. */
export type DiscussionFilter = 'all' | DiscussionType;

export function filterDiscussions(discussions: readonly Discussion[], filter: DiscussionFilter): readonly Discussion[] {
  return filter === 'all' ? discussions : discussions.filter((discussion) => discussion.type === filter);
}

export function emptyLobbyText(filter: DiscussionFilter): string {
  return filter === 'all' ? '当前没有进行中的公开讨论' : '该类型下暂无进行中的讨论';
}
