import { describe, expect, it } from 'vitest';
import { ApiError } from '../../messaging/api';
import { failureText, filterFriends, toggleSelection } from './dialogRules';
import { canCreateGroup, readJoinInput, type JoinInput } from './groupRules';

describe('readJoinInput', () => {
  it.each<[string, JoinInput]>([
    ['', { kind: 'code', code: '', joinable: false }],
    ['12345678', { kind: 'code', code: '12345678', joinable: false }],
    [' 123456789 ', { kind: 'code', code: '123456789', joinable: true }],
    ['1234567890', { kind: 'code', code: '1234567890', joinable: false }],
    ['a', { kind: 'keyword', keyword: 'a', searchable: false }],
    ['读', { kind: 'keyword', keyword: '读', searchable: false }],
    ['ab', { kind: 'keyword', keyword: 'ab', searchable: true }],
    ['  读书 ', { kind: 'keyword', keyword: '读书', searchable: true }],
    ['12345678a', { kind: 'keyword', keyword: '12345678a', searchable: true }],
    ['123 456', { kind: 'keyword', keyword: '123 456', searchable: true }],
    // Full-width digits are not a code the server would know.
    ['１２３４５６７８９', { kind: 'keyword', keyword: '１２３４５６７８９', searchable: true }],
    // One emoji is one character, not two.
    ['😀', { kind: 'keyword', keyword: '😀', searchable: false }],
  ])('%j', (text, expected) => {
    expect(readJoinInput(text)).toEqual(expected);
  });
});

describe('canCreateGroup', () => {
  it.each([
    [0, false, false],
    [1, false, true],
    [50, false, true],
    [51, false, false],
    [3, true, false],
  ])('%i chosen, busy %s: %s', (count, busy, expected) => {
    expect(canCreateGroup(count, busy)).toBe(expected);
  });
});

describe('dialog rules', () => {
  const friends = [
    { id: 'a', name: '老周', realName: 'Zhou Mengqi' },
    { id: 'b', name: 'Lin', realName: '林晓雨' },
  ];

  it.each([
    ['', ['a', 'b']],
    ['   ', ['a', 'b']],
    [' zhou ', ['a']],
    ['LIN', ['b']],
    ['晓雨', ['b']],
    ['nobody', []],
  ])('filter %j keeps %j', (filter, ids) => {
    expect(filterFriends(friends, filter).map((friend) => friend.id)).toEqual(ids);
  });

  it('toggles at the end of the selection and removes in place', () => {
    expect(toggleSelection(['a', 'b'], 'c')).toEqual(['a', 'b', 'c']);
    expect(toggleSelection(['a', 'b', 'c'], 'b')).toEqual(['a', 'c']);
  });

  it.each([
    [new ApiError(403, 'FORBIDDEN', '群聊已满'), '群聊已满'],
    [new ApiError(500, 'UNKNOWN', ''), '加入失败，请稍后重试'],
    [new TypeError('Failed to fetch'), '加入失败，请稍后重试'],
  ])('failure text of %o', (error, text) => {
    expect(failureText(error, '加入失败，请稍后重试')).toBe(text);
  });
});
