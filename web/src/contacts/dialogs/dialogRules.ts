// Rules the contact and group dialogs share: failure texts, confirming Enter, friend filtering, selection.

import type { KeyboardEvent } from 'react';
import { ApiError } from '../../messaging/api';

/** The server's message when there is one, else the dialog's fixed text. */
export function failureText(error: unknown, fallback: string): string {
  return error instanceof ApiError && error.message ? error.message : fallback;
}

/** Enter that is not an input method confirming its candidate (229: the key went to the input method). */
export function isConfirmingEnter(event: KeyboardEvent<HTMLInputElement>): boolean {
  return event.key === 'Enter' && !event.nativeEvent.isComposing && event.keyCode !== 229;
}

export interface NamedFriend {
  /** The display name (my remark, else the friend's name). */
  name: string;
  /** The friend's own name. */
  realName: string;
}

/** Keeps the friends whose display name or own name holds the trimmed filter, ignoring case. */
export function filterFriends<T extends NamedFriend>(friends: readonly T[], filter: string): readonly T[] {
  const needle = filter.trim().toLowerCase();
  if (!needle) return friends;
  return friends.filter(
    (friend) => friend.name.toLowerCase().includes(needle) || friend.realName.toLowerCase().includes(needle),
  );
}

/** Appends the id at the end of the selection, or removes it when already chosen. */
export function toggleSelection(selected: readonly string[], id: string): string[] {
  return selected.includes(id) ? selected.filter((chosen) => chosen !== id) : [...selected, id];
}
