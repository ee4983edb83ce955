import { describe, expect, it } from 'vitest';
import type { MessageNewEvent } from '../../messaging';
import { userViewOf } from '../../messaging/store';
import { conv, msg, user } from '../../messaging/store/fixtures.test-support';
import { clipText, NOTIFICATION_BODY_MAX, NOTIFICATION_TITLE_MAX, notificationFor, type NotifyContext } from './notificationRules';

const users = { u_me: user('u_me'), u_chen: user('u_chen', { name: '陈浩然' }), u_zhou: user('u_zhou', { name: '周梦琪' }) };
const context: NotifyContext = {
  meId: 'u_me',
  blocks: [],
  getUser: (id) => userViewOf(users, { u_chen: '浩然' }, id),
  pageFocused: false,
};

const p2p = (extra: Partial<MessageNewEvent['message']> = {}, muted = false): MessageNewEvent => ({
  type: 'message.new',
  message: msg('m1', 1, { senderId: 'u_chen', text: '下午开会', ...extra }),
  conversation: conv('c_p2p', { muted }),
});
const group = (extra: Partial<MessageNewEvent['message']> = {}): MessageNewEvent => ({
  type: 'message.new',
  message: msg('m2', 2, { senderId: 'u_zhou', text: '收到！', ...extra }),
  conversation: conv('c_team', { type: 'group', name: '产品小分队' }),
});

describe('notificationFor', () => {
  it.each([
    ['my id not yet known', p2p(), { meId: null }],
    ['my own message from another device', p2p({ senderId: 'u_me' }), {}],
    ['a system message', group({ type: 'system', senderId: 'c_team' }), {}],
    ['a blocked sender', p2p(), { blocks: ['u_chen'] }],
    ['a muted conversation', p2p({}, true), {}],
    ['a visible and focused page', p2p(), { pageFocused: true }],
  ] as const)('shows nothing for %s', (_case, event, extra) => {
    expect(notificationFor(event, { ...context, ...extra })).toBeNull();
  });

  it.each([
    ['one-to-one: the sender (by remark) and the text', p2p(), { title: '浩然', body: '下午开会' }],
    ['one-to-one image: the summary text', p2p({ type: 'image', text: '[图片]' }), { title: '浩然', body: '[图片]' }],
    ['group: its name, then sender and text', group(), { title: '产品小分队', body: '周梦琪：收到！' }],
    ['group file: sender and summary', group({ type: 'file', text: '[文件] a.pdf' }), { title: '产品小分队', body: '周梦琪：[文件] a.pdf' }],
  ] as const)('%s', (_case, event, expected) => {
    expect(notificationFor(event, context)).toEqual(expected);
  });
});

describe('long texts', () => {
  const huge = '长'.repeat(10 * 1024 * 1024);

  it.each([
    ['one-to-one', p2p({ text: huge }), ''],
    ['group', group({ text: huge }), '周梦琪：'],
  ])('a 10 MB %s text is cut to the start of its body', (_case, event, prefix) => {
    const body = notificationFor(event, context)!.body;
    expect(body).toHaveLength(NOTIFICATION_BODY_MAX);
    expect(body).toBe(`${prefix}${'长'.repeat(NOTIFICATION_BODY_MAX - prefix.length - 1)}…`);
  });

  it('cuts a long group name', () => {
    const event = { ...group(), conversation: conv('c_team', { type: 'group', name: '群'.repeat(500) }) };
    expect(notificationFor(event, context)!.title).toHaveLength(NOTIFICATION_TITLE_MAX);
  });

  it.each([
    ['a text that fits stays whole', 'abcde', 5, 'abcde'],
    ['a longer one ends in the mark', 'abcdef', 5, 'abcd…'],
    ['a character of two units is never split', 'abc😀def', 5, 'abc…'],
  ])('%s', (_case, text, max, clipped) => {
    expect(clipText(text, max)).toBe(clipped);
  });
});
