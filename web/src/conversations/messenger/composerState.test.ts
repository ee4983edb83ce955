import { describe, expect, it } from 'vitest';
import { userViewOf } from '../../messaging/store';
import { msg, user } from '../../messaging/store/fixtures.test-support';
import {
  afterSend,
  EMPTY_COMPOSER_STATE,
  mentionsToSend,
  replyTargetOf,
  withDraft,
  withoutRecalledReplies,
  withPick,
  withReply,
  type ComposerState,
} from './composerState';

const getUser = (id: string) => userViewOf({ u2: user('u2', { name: '周明' }) }, {}, id);
const target = (id: string) => ({ id, senderId: 'u2', senderName: '周明', text: `text-${id}` });

describe('drafts', () => {
  it('keeps a draft per conversation; an empty text removes it', () => {
    let state = withDraft(EMPTY_COMPOSER_STATE, 'c1', '你好');
    state = withDraft(state, 'c2', '晚点聊');
    expect(state.drafts).toEqual({ c1: '你好', c2: '晚点聊' });
    expect(withDraft(state, 'c1', '')).toMatchObject({ drafts: { c2: '晚点聊' } });
    expect(withDraft(state, 'c1', '你好')).toBe(state);
  });
});

describe('reply targets', () => {
  it.each([
    { name: 'a text message', message: msg('m1', 1, { senderId: 'u2' }), expected: target('m1') },
    { name: 'a system message', message: msg('m1', 1, { type: 'system' }), expected: null },
    { name: 'a recalled message', message: msg('m1', 1, { recalled: true }), expected: null },
    { name: 'a message not loaded', message: undefined, expected: null },
  ])('of $name', ({ message, expected }) => {
    expect(replyTargetOf(message, getUser)).toEqual(expected);
  });

  it('a new target replaces the old one; clearing drops only that conversation', () => {
    let state = withReply(EMPTY_COMPOSER_STATE, 'c1', target('m1'));
    state = withReply(state, 'c1', target('m2'));
    state = withReply(state, 'c2', target('m9'));
    expect(state.replies.c1?.id).toBe('m2');
    expect(Object.keys(withReply(state, 'c1', null).replies)).toEqual(['c2']);
  });

  it('drops targets whose message was recalled, and keeps the state when none was', () => {
    const state = withReply(withReply(EMPTY_COMPOSER_STATE, 'c1', target('m1')), 'c2', target('m2'));
    const after = withoutRecalledReplies(state, (convId, id) => convId === 'c1' && id === 'm1');
    expect(Object.keys(after.replies)).toEqual(['c2']);
    expect(withoutRecalledReplies(state, () => false)).toBe(state);
  });
});

describe('picked mentions', () => {
  it('adds a pair once', () => {
    let state = withPick(EMPTY_COMPOSER_STATE, 'g1', { id: 'u2', name: '周明' });
    const again = withPick(state, 'g1', { id: 'u2', name: '周明' });
    expect(again).toBe(state);
    state = withPick(state, 'g1', { id: 'u2', name: '老周' });
    expect(state.picks.g1).toHaveLength(2);
  });

  const picks = [
    { id: 'u2', name: '周明' },
    { id: 'u3', name: '林' },
  ];
  it.each([
    { name: 'picked and still written', isGroup: true, text: '@周明 看下', expected: ['u2'] },
    { name: 'picked then deleted from the text', isGroup: true, text: '看下', expected: [] },
    { name: 'typed by hand without a pick', isGroup: true, text: '@王五 看下', expected: [] },
    { name: 'p2p never sends mentions', isGroup: false, text: '@周明', expected: [] },
    { name: 'text order, no repeats', isGroup: true, text: '@林 @周明 @林', expected: ['u3', 'u2'] },
  ])('mentions to send: $name', ({ isGroup, text, expected }) => {
    expect(mentionsToSend(isGroup, text, picks)).toEqual(expected);
  });

  it('sends at most 50 mentioned ids', () => {
    const many = Array.from({ length: 60 }, (_, i) => ({ id: `u${i}`, name: `成员${i}号` }));
    const text = many.map((pick) => `@${pick.name}`).join(' ');
    expect(mentionsToSend(true, text, many)).toEqual(many.slice(0, 50).map((pick) => pick.id));
  });
});

describe('after a send', () => {
  const state: ComposerState = {
    drafts: { c1: '草稿' },
    replies: { c1: target('m1') },
    picks: { c1: [{ id: 'u2', name: '周明' }] },
  };
  it('a text send empties the draft, the reply target and the picks', () => {
    expect(afterSend(state, 'c1', true)).toEqual(EMPTY_COMPOSER_STATE);
  });
  it('an image keeps the draft but drops the reply target and the picks', () => {
    expect(afterSend(state, 'c1', false)).toEqual({ drafts: { c1: '草稿' }, replies: {}, picks: {} });
  });
});
