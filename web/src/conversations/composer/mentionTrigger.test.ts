import { describe, expect, it } from 'vitest';
import { applyMentionPick, findMentionTrigger, matchingMembers, replaceRange } from './mentionTrigger';

describe('findMentionTrigger', () => {
  const at21 = `@${'a'.repeat(21)}`;
  const at20 = `@${'a'.repeat(20)}`;
  it.each([
    ['at the start', '@', 1, { anchor: 0, query: '' }],
    ['after a space', 'hi @zh', 6, { anchor: 3, query: 'zh' }],
    ['after a line break', 'hi\n@张', 5, { anchor: 3, query: '张' }],
    ['query of 20 characters', at20, 21, { anchor: 0, query: 'a'.repeat(20) }],
    ['caret inside the query', 'x @abc', 4, { anchor: 2, query: 'a' }],
    ['the last "@" before the caret counts', '@a @b', 5, { anchor: 3, query: 'b' }],
    ['after a letter (an e-mail address)', 'mail a@b', 8, null],
    ['query of 21 characters', at21, 22, null],
    ['a space after the query', '@ab c', 5, null],
    ['no "@" before the caret', 'abc @x', 3, null],
    ['caret at 0', '@abc', 0, null],
    ['empty text', '', 0, null],
  ])('%s', (_case, text, caret, expected) => {
    expect(findMentionTrigger(text, caret)).toEqual(expected);
  });
});

describe('matchingMembers', () => {
  const members = [
    { id: '1', name: 'Alice', avatarColor: 'red' },
    { id: '2', name: '张三', avatarColor: 'red' },
    { id: '3', name: 'alicia', avatarColor: 'red' },
  ];
  it.each([
    ['', ['1', '2', '3']],
    ['ALI', ['1', '3']],
    ['三', ['2']],
    ['bob', []],
  ])('query %j', (query, ids) => {
    expect(matchingMembers(members, query).map((member) => member.id)).toEqual(ids);
  });
});

describe('text edits', () => {
  it.each([
    ['caret right after "@"', 'hi @', 3, 4, 'hi @张三 ', 7],
    ['caret after a query', 'hi @zh!', 3, 6, 'hi @张三 !', 7],
    ['caret not past the anchor still replaces the "@"', '@x', 0, 0, '@张三 x', 4],
  ])('a pick with the %s', (_case, text, anchor, caret, result, caretAfter) => {
    expect(applyMentionPick(text, anchor, caret, '张三')).toEqual({ text: result, caret: caretAfter });
  });

  it('an insertion takes the place of the selection', () => {
    expect(replaceRange('abcdef', 1, 4, '😀')).toEqual({ text: 'a😀ef', caret: 3 });
    expect(replaceRange('ab', 2, 2, '@')).toEqual({ text: 'ab@', caret: 3 });
  });
});
