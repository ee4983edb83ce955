import { describe, expect, it } from 'vitest';
import type { MessageType } from '../../messaging';
import { canRecall, messageMenu, opensRowMenu, RECALL_WINDOW_MS, type MenuAction, type MenuSubject } from './messageMenu';

const ALL: ReadonlySet<MenuAction> = new Set<MenuAction>([
  'reply',
  'forward',
  'favorite',
  'addSticker',
  'multiSelect',
  'togglePin',
  'recall',
  'toggleReaction',
]);
const CREATED = '2026-12-16T03:00:00.000Z';
const CREATED_MS = Date.parse(CREATED);

function subject(type: MessageType, extra: Partial<MenuSubject> = {}): MenuSubject {
  return { type, mine: true, createdAt: CREATED, ...extra };
}

function itemsOf(s: MenuSubject, isGroup = false, ageMs = 1_000, actions = ALL) {
  return messageMenu(s, { isGroup, actions, openedAt: CREATED_MS + ageMs });
}

describe('message menu items', () => {
  it.each([
    ['my text in a p2p chat', subject('text'), false, ['reply', 'forward', 'favorite', 'multiSelect', 'copy', 'recall'], true],
    ['my text in a group', subject('text'), true, ['reply', 'forward', 'favorite', 'multiSelect', 'pin', 'copy', 'recall'], true],
    ['someone else’s text', subject('text', { mine: false }), false, ['reply', 'forward', 'favorite', 'multiSelect', 'copy'], true],
    ['a pending text keeps only copy', subject('text', { pending: true }), true, ['copy'], false],
    ['a failed text keeps only copy', subject('text', { failed: true }), true, ['copy'], false],
    ['a failed image offers nothing', subject('image', { failed: true, imageUploadId: 'up1' }), true, [], false],
    ['an image with an upload id', subject('image', { mine: false, imageUploadId: 'up1' }), false, ['reply', 'forward', 'favorite', 'addSticker', 'multiSelect'], true],
    ['an image without an upload id', subject('image', { mine: false }), false, ['reply', 'forward', 'favorite', 'multiSelect'], true],
    ['a call record', subject('call', { mine: false }), true, ['reply', 'multiSelect', 'pin'], false],
    ['my file without a time cannot be recalled', subject('file', { createdAt: undefined }), false, ['reply', 'forward', 'favorite', 'multiSelect'], true],
  ])('%s', (_name, s, isGroup, items, header) => {
    const menu = itemsOf(s, isGroup);
    expect(menu.items).toEqual(items);
    expect(menu.reactionHeader).toBe(header);
  });

  it('offers recall until the two minutes are up', () => {
    expect(itemsOf(subject('text'), false, 119_000).items).toContain('recall');
    expect(itemsOf(subject('text'), false, 119_999).items).toContain('recall');
    expect(itemsOf(subject('text'), false, 120_000).items).not.toContain('recall');
    expect(itemsOf(subject('text', { mine: false }), false, 0).items).not.toContain('recall');
    expect(RECALL_WINDOW_MS).toBe(120_000);
  });

  it('drops the items whose action was not given', () => {
    const menu = itemsOf(subject('text'), true, 1_000, new Set<MenuAction>(['recall']));
    expect(menu).toEqual({ items: ['copy', 'recall'], reactionHeader: false });
  });

  it('leaves the browser menu alone when nothing is offered', () => {
    const empty = itemsOf(subject('call', { pending: true }), true, 1_000, new Set());
    expect(opensRowMenu(empty)).toBe(false);
    expect(opensRowMenu(itemsOf(subject('call'), false, 1_000, new Set<MenuAction>(['reply'])))).toBe(true);
  });

  it('does not recall with an unreadable time', () => {
    expect(canRecall(subject('text', { createdAt: 'not a time' }), CREATED_MS)).toBe(false);
  });
});
