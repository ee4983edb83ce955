import { describe, expect, it } from 'vitest';
import {
  isInputMuted,
  isSendBlocked,
  mentionMembersOf,
  PIN_BANNER_TEXT_CHARS,
  pinBannerOf,
  selfMuteRemainingMs,
} from './chatWindowData';
import { getUser, message } from './viewFixtures.test-support';
import { bottomArea, headerSubtitle, isSelectable, mergeRefusal, pillsShown, pinBannerCountText } from './windowRules';
import type { Conversation, Member } from '../../messaging';

describe('selection', () => {
  it.each([
    [{ type: 'text' }, true],
    [{ type: 'record' }, true],
    [{ type: 'text', pending: true }, false],
    [{ type: 'text', failed: true }, false],
    [{ type: 'image', recalled: true }, false],
    [{ type: 'system' }, false],
    [{ type: 'call' }, false],
  ] as const)('%o selectable: %s', (m, selectable) => {
    expect(isSelectable({ recalled: false, ...m })).toBe(selectable);
  });

  it('refuses merging below two messages unless a reason is given', () => {
    expect(mergeRefusal(null, 1)).toBe('至少选择 2 条消息');
    expect(mergeRefusal(undefined, 2)).toBeNull();
    expect(mergeRefusal('聊天记录不可再合并转发，请逐条转发', 5)).toBe('聊天记录不可再合并转发，请逐条转发');
  });
});

describe('bottom area and pills', () => {
  it.each([
    [{ selecting: true, sendBlocked: true, inputMuted: true, inputSelfMuted: true }, 'selection'],
    [{ selecting: false, sendBlocked: true, inputMuted: true, inputSelfMuted: true }, { notice: '你们已不是好友，无法发送消息' }],
    [{ selecting: false, sendBlocked: false, inputMuted: true, inputSelfMuted: true }, { notice: '全员禁言中，仅群主和管理员可发言' }],
    [{ selecting: false, sendBlocked: false, inputMuted: false, inputSelfMuted: true }, { notice: '你已被禁言' }],
    [{ selecting: false, sendBlocked: false, inputMuted: false, inputSelfMuted: false }, 'composer'],
  ])('%o shows %o', (input, area) => {
    expect(bottomArea(input)).toEqual(area);
  });

  it.each([
    [{ hasMoreAfter: true, newBelow: true, hasNotice: false }, { backToLatest: true, newMessages: false, notice: false }],
    [{ hasMoreAfter: false, newBelow: true, hasNotice: false }, { backToLatest: false, newMessages: true, notice: false }],
    [{ hasMoreAfter: true, newBelow: true, hasNotice: true }, { backToLatest: false, newMessages: false, notice: true }],
  ])('%o shows %o', (input, shown) => {
    expect(pillsShown(input)).toEqual(shown);
  });
});

describe('header and strips', () => {
  it.each([
    [{ peerTyping: true, type: 'p2p' as const, peer: { title: '工程师' } }, '正在输入…'],
    [{ peerTyping: false, type: 'p2p' as const, peer: { title: '工程师', department: '研发部' } }, '工程师 · 研发部'],
    [{ peerTyping: false, type: 'p2p' as const, peer: { title: '', department: '研发部' } }, '研发部'],
    [{ peerTyping: false, type: 'group' as const, peer: { title: '工程师' } }, ''],
  ])('%o reads %s', (input, text) => {
    expect(headerSubtitle(input)).toBe(text);
  });

  it('shows the pinned count only above one', () => {
    expect(pinBannerCountText(1)).toBe('');
    expect(pinBannerCountText(3)).toBe('3 条');
    expect(pinBannerOf([message('m1', { senderId: 'u3', text: '上线时间' }), message('m2')], getUser)).toEqual({
      text: '王五：上线时间',
      count: 2,
    });
    expect(pinBannerOf([], getUser)).toBeNull();
    const pinned = '置'.repeat(10_000_000);
    const banner = pinBannerOf([message('m1', { senderId: 'u3', text: pinned })], getUser)?.text;
    expect(banner).toHaveLength('王五：'.length + PIN_BANNER_TEXT_CHARS);
    expect(banner).toBe(`王五：${pinned.slice(0, PIN_BANNER_TEXT_CHARS)}`);
  });
});

describe('who may write', () => {
  const group = { id: 'g1', type: 'group', muteAll: true, ownerId: 'owner' } as Conversation;
  const member = (id: string, role: Member['role']) => ({ id, role }) as Member;

  it.each([
    ['the owner at once', 'owner', undefined, false],
    ['an admin before the members load', 'admin1', undefined, true],
    ['an admin once they loaded', 'admin1', [member('admin1', 'admin')], false],
    ['a plain member', 'm1', [member('m1', 'member')], true],
  ])('%s', (_name, meId, members, muted) => {
    expect(isInputMuted(group, meId, members)).toBe(muted);
  });

  it('blocks a p2p chat with someone who is no longer a friend', () => {
    const p2p = { id: 'c1', type: 'p2p', peer: { id: 'u2' } } as Conversation;
    expect(isSendBlocked(p2p, [{ id: 'u3' }])).toBe(true);
    expect(isSendBlocked(p2p, [{ id: 'u2' }])).toBe(false);
    expect(isSendBlocked(group, [])).toBe(false);
  });

  it('counts the self-mute only while it lies ahead', () => {
    const now = Date.parse('2026-12-16T03:00:00.000Z');
    expect(selfMuteRemainingMs({ ...group, myMuteUntil: '2026-12-16T03:01:00.000Z' }, now)).toBe(60_000);
    expect(selfMuteRemainingMs({ ...group, myMuteUntil: '2026-12-16T02:59:00.000Z' }, now)).toBe(0);
    expect(selfMuteRemainingMs({ ...group, myMuteUntil: null }, now)).toBe(0);
  });
});

describe('mention candidates', () => {
  const member = (id: string, name: string): Member =>
    ({ id, name, avatarColor: '#111111', role: 'member', muteUntil: null }) as Member;
  const group = { id: 'g1', type: 'group' } as Conversation;
  const loaded = [member('me', '我'), member('u2', '小李'), member('stranger', '路人甲')];

  it.each([
    ['a group without its member list', group, undefined, []],
    ['a p2p chat', { id: 'c1', type: 'p2p' } as Conversation, loaded, []],
    [
      'a loaded group: everyone but me, known users by their display name, others as the list names them',
      group,
      loaded,
      [
        { id: 'u2', name: '李四', avatarColor: '#336699' },
        { id: 'stranger', name: '路人甲', avatarColor: '#111111' },
      ],
    ],
  ])('%s', (_case, conversation, members, expected) => {
    expect(mentionMembersOf(conversation, members, 'me', getUser)).toEqual(expected);
  });

  it('gives a remarked member the own name the photo is drawn from', () => {
    const remarked = (id: string) => ({ ...getUser(id), name: '小李', realName: '李四' });
    expect(mentionMembersOf(group, [member('u2', '李四')], 'me', remarked)).toEqual([
      { id: 'u2', name: '小李', ownName: '李四', avatarColor: '#336699' },
    ]);
  });
});
