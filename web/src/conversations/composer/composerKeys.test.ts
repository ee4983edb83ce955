import { describe, expect, it } from 'vitest';
import { composerKeyAction, movedMentionIndex, type ComposerKeyAction } from './composerKeys';

const plain = { mentionListShown: false, replying: false };
const listed = { mentionListShown: true, replying: false };
const replying = { mentionListShown: false, replying: true };
const both = { mentionListShown: true, replying: true };

describe('composerKeyAction', () => {
  it.each<[string, string, boolean, boolean, typeof plain, ComposerKeyAction]>([
    ['Enter sends', 'Enter', false, false, plain, 'send'],
    ['Shift+Enter is left to the text area (line break)', 'Enter', true, false, plain, null],
    ['Enter while composing belongs to the input method', 'Enter', false, true, plain, null],
    ['Enter picks from a shown list', 'Enter', false, false, listed, 'mention-pick'],
    ['Shift+Enter picks from a shown list too', 'Enter', true, false, listed, 'mention-pick'],
    ['Enter while composing over the list does nothing', 'Enter', false, true, listed, null],
    ['ArrowDown moves in the list', 'ArrowDown', false, false, listed, 'mention-down'],
    ['ArrowUp moves in the list', 'ArrowUp', false, false, listed, 'mention-up'],
    ['arrows without a list are the caret', 'ArrowDown', false, false, plain, null],
    ['Escape closes the list before the reply', 'Escape', false, false, both, 'mention-close'],
    ['Escape then cancels the reply', 'Escape', false, false, replying, 'cancel-reply'],
    ['Escape without either reaches outer layers', 'Escape', false, false, plain, null],
    ['Escape while composing cancels only the composition', 'Escape', false, true, both, null],
    ['other keys are typing', 'a', false, false, both, null],
  ])('%s', (_case, key, shiftKey, composing, context, expected) => {
    expect(composerKeyAction({ key, shiftKey, composing }, context)).toBe(expected);
  });
});

describe('movedMentionIndex', () => {
  it.each([
    [0, 3, 1, 1],
    [2, 3, 1, 2],
    [0, 3, -1, 0],
    [2, 3, -1, 1],
    [0, 0, 1, 0],
  ] as const)('from %i of %i by %i', (index, count, step, expected) => {
    expect(movedMentionIndex(index, count, step)).toBe(expected);
  });
});
