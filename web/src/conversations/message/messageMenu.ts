// Which items a message's context menu offers, decided from the message, the chat, the
// actions the caller gave and the moment the menu was opened.

import type { MessageType } from '../../messaging';

export const QUICK_REACTIONS = ['👍', '❤️', '😂', '😮', '👏', '🎉'] as const;

/** A message may be recalled for this long after its `createdAt`. */
export const RECALL_WINDOW_MS = 120_000;

export type MenuItemKey = 'reply' | 'forward' | 'favorite' | 'addSticker' | 'multiSelect' | 'pin' | 'copy' | 'recall';

export type MenuAction = 'reply' | 'forward' | 'favorite' | 'addSticker' | 'multiSelect' | 'togglePin' | 'recall' | 'toggleReaction';

export interface MenuSubject {
  type: MessageType;
  mine: boolean;
  pending?: boolean;
  failed?: boolean;
  pinned?: boolean;
  createdAt?: string;
  /** The image's upload id, when it has one. */
  imageUploadId?: string;
}

export interface MenuContext {
  isGroup: boolean;
  /** The actions the caller gave; a missing one removes its item. */
  actions: ReadonlySet<MenuAction>;
  /** Milliseconds since the epoch on the server's clock (which stamped createdAt) when the menu was opened. */
  openedAt: number;
}

export interface MessageMenu {
  items: MenuItemKey[];
  reactionHeader: boolean;
}

export function canRecall(subject: MenuSubject, openedAt: number): boolean {
  if (!subject.mine || subject.pending || subject.failed || !subject.createdAt) return false;
  const created = Date.parse(subject.createdAt);
  return Number.isFinite(created) && openedAt - created < RECALL_WINDOW_MS;
}

export function messageMenu(subject: MenuSubject, { isGroup, actions, openedAt }: MenuContext): MessageMenu {
  const settled = !subject.pending && !subject.failed;
  const shareable = settled && subject.type !== 'call';
  const rules: [MenuItemKey, boolean][] = [
    ['reply', actions.has('reply') && settled],
    ['forward', actions.has('forward') && shareable],
    ['favorite', actions.has('favorite') && shareable],
    ['addSticker', actions.has('addSticker') && settled && subject.type === 'image' && !!subject.imageUploadId],
    ['multiSelect', actions.has('multiSelect') && settled],
    ['pin', actions.has('togglePin') && isGroup && settled],
    ['copy', subject.type === 'text'],
    ['recall', actions.has('recall') && canRecall(subject, openedAt)],
  ];
  return {
    items: rules.filter(([, offered]) => offered).map(([key]) => key),
    reactionHeader: actions.has('toggleReaction') && shareable,
  };
}

/** The browser's own menu is left alone when the row has nothing to offer. */
export function opensRowMenu(menu: MessageMenu): boolean {
  return menu.items.length > 0 || menu.reactionHeader;
}
