import { describe, expect, it } from 'vitest';
import { ApiError, type Message } from '../../messaging/api';
import { userViewOf } from '../../messaging/store';
import { conversationOf } from './conversationFixtures.test-support';
import {
  canForward,
  emptyListText,
  filterTargets,
  forwardFailureText,
  forwardTargetsOf,
  IdempotencyKeys,
  keyNamesFor,
  primaryLabel,
  sourceKey,
  sourceLineOf,
  type ForwardFailure,
  type ForwardSource,
  type ForwardTarget,
} from './forwardRules';

const users = {
  u_chen: { id: 'u_chen', name: '陈浩然', avatarColor: '#3370ff', online: false },
  u_zhou: { id: 'u_zhou', name: '周梦琪', avatarColor: '#f54a45', online: false },
};
const getUser = (id: string) => userViewOf(users, { u_zhou: '梦琪' }, id);

const CONVERSATIONS = [
  conversationOf({ id: 'c_team', type: 'group', name: 'Design Team', avatarColor: '#00b42a', avatarUrl: '/api/files/g.png' }),
  conversationOf({ id: 'c_lin_zhou', type: 'p2p', name: 'fallback', peer: users.u_zhou }),
  conversationOf({ id: 'c_plain', type: 'group', name: '  家人' }),
  conversationOf({ id: 'c_lonely', type: 'p2p', name: '旧会话' }),
];
const TARGETS = forwardTargetsOf(CONVERSATIONS, getUser);

const message = (fields: Partial<Message>): Message => ({
  id: 'm1',
  seq: 1,
  conversationId: 'c_team',
  senderId: 'u_chen',
  type: 'text',
  text: '周五发版',
  recalled: false,
  createdAt: '2026-12-16T01:00:00.000Z',
  ...fields,
});

describe('forward targets', () => {
  it('takes every conversation in order: groups by their name and glyph, peers by their display name', () => {
    expect(TARGETS).toEqual([
      {
        id: 'c_team',
        name: 'Design Team',
        isGroup: true,
        avatarColor: '#00b42a',
        emoji: 'D',
        avatarUrl: '/api/files/g.png',
      },
      {
        id: 'c_lin_zhou',
        name: '梦琪',
        ownName: '周梦琪',
        isGroup: false,
        avatarColor: '#f54a45',
        avatarUrl: null,
        userId: 'u_zhou',
      },
      { id: 'c_plain', name: '  家人', isGroup: true, avatarColor: 'var(--avatar-neutral)', emoji: '家', avatarUrl: null },
      { id: 'c_lonely', name: '旧会话', isGroup: false, avatarColor: 'var(--avatar-neutral)', avatarUrl: null },
    ]);
  });

  it.each([
    ['', ['c_team', 'c_lin_zhou', 'c_plain', 'c_lonely'], '暂无会话'],
    ['  design ', ['c_team'], '未找到相关会话'],
    ['梦', ['c_lin_zhou'], '未找到相关会话'],
    ['nobody', [], '未找到相关会话'],
  ])('search %j keeps %j', (text, ids, empty) => {
    expect(filterTargets(TARGETS, text).map((target) => target.id)).toEqual(ids);
    expect(emptyListText(text)).toBe(empty);
  });
});

describe('source line', () => {
  const held = new Map<string, Message>([
    ['m1', message({})],
    ['m2', message({ id: 'm2', recalled: true, text: '' })],
    ['m3', message({ id: 'm3', senderId: 'c_team', type: 'system', text: '群公告已更新' })],
    ['m4', message({ id: 'm4', senderId: 'c_gone', conversationId: 'c_gone', text: '你好' })],
  ]);
  const line = (source: ForwardSource) => sourceLineOf(source, (id) => held.get(id), TARGETS, getUser);

  it.each<[string, ForwardSource, string | null]>([
    ['a text', { kind: 'single', convId: 'c_team', messageId: 'm1' }, '陈浩然: 周五发版'],
    ['a recalled message', { kind: 'single', convId: 'c_team', messageId: 'm2' }, '陈浩然: 已撤回的消息'],
    ['the conversation speaking', { kind: 'single', convId: 'c_team', messageId: 'm3' }, 'Design Team: 群公告已更新'],
    ['a conversation no longer listed', { kind: 'single', convId: 'c_gone', messageId: 'm4' }, '未知会话: 你好'],
    ['a message not loaded', { kind: 'single', convId: 'c_team', messageId: 'm9' }, null],
    ['a merge', { kind: 'merge', convId: 'c_team', messageIds: ['m1', 'm2', 'm3'] }, '合并转发 3 条消息（将合并为一条聊天记录）'],
    ['one by one', { kind: 'each', convId: 'c_team', messageIds: ['m1'] }, '逐条转发 1 条消息'],
  ])('for %s', (_case, source, expected) => {
    expect(line(source)).toBe(expected);
  });
});

describe('keys', () => {
  it.each<[ForwardSource, string, string[]]>([
    [{ kind: 'single', convId: 'c1', messageId: 'm1' }, 'single|c1|m1', ['t:m1']],
    [{ kind: 'merge', convId: 'c1', messageIds: ['m1', 'm2'] }, 'merge|c1|m1,m2', ['t:merge']],
    [{ kind: 'each', convId: 'c1', messageIds: ['m1', 'm2', 'm3'] }, 'each|c1|m1,m2,m3', ['t:m1', 't:m2', 't:m3']],
  ])('%j: source key and key names', (source, key, names) => {
    expect(sourceKey(source)).toBe(key);
    expect(keyNamesFor(source, 't')).toEqual(names);
  });

  it('a key is made once per name and kept', () => {
    let made = 0;
    const keys = new IdempotencyKeys(() => `k${++made}`);
    expect([keys.keyFor('a:m1'), keys.keyFor('b:m1'), keys.keyFor('a:m1')]).toEqual(['k1', 'k2', 'k1']);
  });
});

describe('whether sending has anything to do', () => {
  const [team, zhou] = TARGETS as [ForwardTarget, ForwardTarget];
  const failed = (...targets: ForwardTarget[]): ForwardFailure[] =>
    targets.map((target) => ({ targetId: target.id, name: target.name, message: '发送失败，请稍后重试' }));
  it.each<[string, ForwardTarget[], ForwardTarget[], ForwardFailure[], boolean]>([
    ['nothing chosen', [], TARGETS, [], false],
    ['a chosen target in the list', [team], TARGETS, [], true],
    ['a refused target still in the list', [team], TARGETS, failed(team), true],
    ['every chosen target gone, not yet reported', [team, zhou], [], [], true],
    ['every chosen target gone and reported', [team, zhou], [], failed(team, zhou), false],
    ['one gone target reported, another not', [team, zhou], [], failed(team), true],
  ])('%s', (_name, selected, present, failures, expected) => {
    expect(canForward(selected, present, failures)).toBe(expected);
  });
});

describe('texts', () => {
  it.each([
    [new ApiError(403, 'FORBIDDEN', '你已不在该群'), '你已不在该群'],
    [new ApiError(500, 'UNKNOWN', ''), '发送失败，请稍后重试'],
    [new Error('boom'), '发送失败，请稍后重试'],
  ])('failure %#', (error, text) => {
    expect(forwardFailureText(error)).toBe(text);
  });

  it.each([
    [true, true, '转发中…'],
    [false, true, '重试'],
    [false, false, '转发'],
  ])('busy %s, failures %s: %s', (busy, failures, label) => {
    expect(primaryLabel(busy, failures)).toBe(label);
  });
});
