import { describe, expect, it } from 'vitest';
import type { Discussion, DiscussionType } from '../../messaging/api';
import {
  discussionTypeLabel,
  DISCUSSION_TYPES,
  emptyLobbyText,
  filterDiscussions,
  limitDiscussionTitle,
  readDiscussionCode,
} from './discussionTypes';

const room = (id: string, type: DiscussionType) => ({ id, type }) as Discussion;

describe('discussion types', () => {
  it('keeps the five types in their order', () => {
    expect(DISCUSSION_TYPES.map((entry) => `${entry.key}:${entry.label}`)).toEqual([
      'meeting:会议',
      'game:游戏',
      'study:学习',
      'chat:闲聊',
      'other:其他',
    ]);
  });

  it.each([
    ['meeting', '会议'],
    ['chat', '闲聊'],
    ['other', '其他'],
    ['party', '其他'],
    ['', '其他'],
    ['toString', '其他'],
  ])('labels %j as %s', (key, label) => {
    expect(discussionTypeLabel(key)).toBe(label);
  });
});

describe('field limits', () => {
  it.each([
    ['123456789', '123456789'],
    ['123-456 789', '123456789'],
    [' 12a3 ', '123'],
    ['123456789012', '12345678901'],
    ['１２３', ''],
    ['讨论码', ''],
  ])('the code field keeps %j as %j', (typed, kept) => {
    expect(readDiscussionCode(typed)).toBe(kept);
  });

  it.each([
    ['a'.repeat(40), 40],
    ['a'.repeat(41), 40],
    ['讨'.repeat(45), 40],
    ['😀'.repeat(41), 40],
  ])('cuts a title to 40 characters', (typed, characters) => {
    const kept = limitDiscussionTitle(typed);
    expect(Array.from(kept)).toHaveLength(characters);
    expect(typed.startsWith(kept)).toBe(true);
  });
});

describe('lobby filter', () => {
  const rooms = [room('r1', 'game'), room('r2', 'meeting'), room('r3', 'game')];

  it.each([
    ['all', ['r1', 'r2', 'r3']],
    ['game', ['r1', 'r3']],
    ['study', []],
  ] as const)('filter %s keeps %j in server order', (filter, ids) => {
    expect(filterDiscussions(rooms, filter).map((discussion) => discussion.id)).toEqual(ids);
  });

  it('says why the list is empty', () => {
    expect(emptyLobbyText('all')).toBe('当前没有进行中的公开讨论');
    expect(emptyLobbyText('chat')).toBe('该类型下暂无进行中的讨论');
  });
});
