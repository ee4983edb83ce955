import { describe, expect, it } from 'vitest';
import { TEMP_SEQ_BASE, type JoinRequest } from '../../api';
import type { ChatAction } from '../actions';
import { at, conv, lists, msg, request, user } from '../fixtures.test-support';
import { initialChatState, messagesOf, type ChatState } from '../state';
import { chatReducer } from './index';

const apply = (state: ChatState, ...actions: ChatAction[]) => actions.reduce(chatReducer, state);
const ids = (state: ChatState, convId = 'c1') => messagesOf(state, convId).toArray().map((m) => m.id);

const booted = apply(initialChatState, {
  type: 'BOOTSTRAP',
  me: user('me'),
  ...lists({
    friends: [user('u2', { remark: '老王' }), user('u3', { remark: '' })],
    groups: [{ id: 'g1', name: 'A', sortOrder: 1 }, { id: 'g2', name: 'B', sortOrder: 2 }],
    assignments: { u2: ['g1'], u3: [] },
    incoming: [request('r1', 'u4', 'me')],
    conversations: [
      conv('c1', { peer: user('u2'), lastMessage: { text: 'x', at: at(10), senderId: 'u2' } }),
      conv('c2', { pinned: true }),
      conv('c3', { lastMessage: { text: 'y', at: at(20), senderId: 'u3' } }),
    ],
  }),
});

const pending = msg('k1', TEMP_SEQ_BASE + 1, { clientId: 'k1', pending: true, senderId: 'me', createdAt: at(30) });
const server = msg('s1', 7, { senderId: 'me', createdAt: at(31) });

describe('first load and refresh', () => {
  it('builds every table from the first load', () => {
    expect(booted).toMatchObject({
      ready: true,
      meId: 'me',
      friendIds: ['u2', 'u3'],
      remarks: { u2: '老王' },
      groupOrder: ['g1', 'g2'],
      friendGroup: { u2: ['g1'] },
      convOrder: ['c2', 'c3', 'c1'],
    });
    expect(Object.keys(booted.users).sort()).toEqual(['me', 'u2', 'u3', 'u4']);
  });

  it('keeps messages and the open list but closes history windows and drops what the server no longer lists', () => {
    const state = apply(
      booted,
      { type: 'SELECT_CONV', id: 'c1' },
      { type: 'MESSAGES_AROUND', convId: 'c1', messages: [msg('m5', 5)], hasMoreBefore: true, hasMoreAfter: true, targetId: 'm5', nonce: 1 },
      { type: 'MESSAGES_LOADED', convId: 'c3', messages: [msg('x1', 1, { conversationId: 'c3' })], hasMore: false },
      { type: 'MOMENTS_BADGE_INC' },
      { type: 'REFRESH', ...lists({ conversations: [conv('c1'), conv('c2')] }) },
    );
    expect(ids(state)).toEqual(['m5']);
    expect(ids(state, 'c3')).toEqual(['x1']);
    expect(state.hasMoreAfter).toEqual({});
    expect(state.loaded).toEqual({ c1: true });
    expect(state.pendingJump).toBeNull();
    expect(state.convOrder).toEqual(['c1', 'c2']);
    expect(state.conversations.get('c3')).toBeUndefined();
    expect(state.momentsBadge).toBe(1);
    // Users are never removed by a refresh.
    expect(state.users.u4).toBeDefined();
  });
});

describe('pending copy and server copy', () => {
  const added = apply(booted, { type: 'OPTIMISTIC_ADD', convId: 'c1', message: pending });
  const confirm: ChatAction = { type: 'OPTIMISTIC_CONFIRM', convId: 'c1', clientId: 'k1', message: server };
  const live: ChatAction = { type: 'MESSAGE_NEW', message: server, conversation: booted.conversations.get('c1')!, clientId: 'k1' };
  const failed: ChatAction = { type: 'OPTIMISTIC_FAILED', convId: 'c1', clientId: 'k1' };
  const retry: ChatAction = { type: 'OPTIMISTIC_RETRY', convId: 'c1', clientId: 'k1' };

  it.each([
    ['reply first', [confirm, live]],
    ['live event first', [live, confirm]],
    ['a late reply after the copy failed', [failed, confirm]],
    ['a late live event after the copy failed', [failed, live]],
    ['both after a retry of the failed copy', [failed, retry, confirm, live]],
  ])('%s leaves exactly one confirmed copy with its client id', (_name, actions) => {
    const state = apply(added, ...actions);
    expect(messagesOf(state, 'c1').toArray()).toEqual([{ ...server, clientId: 'k1' }]);
  });

  it('shows the pending copy as the preview and confirms it with the read mark raised', () => {
    expect(added.conversations.get('c1')!.lastMessage).toEqual({ text: pending.text, at: at(30), senderId: 'me' });
    expect(added.convOrder[1]).toBe('c1');
    const state = apply(added, confirm);
    expect(state.conversations.get('c1')).toMatchObject({ lastMessage: { at: at(31) }, myLastReadSeq: 7 });
  });

  it('a failure after the server copy arrived leaves the server copy alone', () => {
    const state = apply(added, live, { type: 'OPTIMISTIC_FAILED', convId: 'c1', clientId: 'k1' });
    expect(messagesOf(state, 'c1').get('s1')).toMatchObject({ id: 's1' });
    expect(messagesOf(state, 'c1').get('s1')?.failed).toBeUndefined();
  });

  it('fails, retries and strips the quote of the pending copy', () => {
    const quoted = apply(booted, {
      type: 'OPTIMISTIC_ADD',
      convId: 'c1',
      message: { ...pending, replyTo: { id: 'm1', senderId: 'u2', type: 'text', text: 'q' } },
    });
    const failed = apply(quoted, { type: 'OPTIMISTIC_FAILED', convId: 'c1', clientId: 'k1' });
    expect(messagesOf(failed, 'c1').get('k1')).toMatchObject({ pending: false, failed: true });
    const retried = apply(failed, { type: 'OPTIMISTIC_RETRY', convId: 'c1', clientId: 'k1' });
    expect(messagesOf(retried, 'c1').get('k1')).toMatchObject({ pending: true, failed: false });
    const stripped = apply(retried, { type: 'OPTIMISTIC_STRIP_REPLY', convId: 'c1', clientId: 'k1' });
    expect(messagesOf(stripped, 'c1').get('k1')).not.toHaveProperty('replyTo');
  });

  it('a confirm keeps a newer preview and a held recall', () => {
    const newer = apply(added, {
      type: 'CONV_UPSERT',
      conversation: { ...added.conversations.get('c1')!, lastMessage: { text: 'later', at: at(50), senderId: 'u2' } },
    });
    expect(apply(newer, confirm).conversations.get('c1')!.lastMessage?.text).toBe('later');
    const recalled = apply(added, { type: 'MESSAGES_LOADED', convId: 'c1', messages: [{ ...server, recalled: true, text: '' }], hasMore: false });
    const state = apply(recalled, confirm);
    expect(state.conversations.get('c1')!.lastMessage?.text).toBe(pending.text);
    expect(messagesOf(state, 'c1').get('s1')?.recalled).toBe(true);
  });
});

describe('message lists', () => {
  const listed = apply(booted, {
    type: 'MESSAGES_LOADED',
    convId: 'c1',
    messages: [msg('m1', 1), msg('m2', 2)],
    hasMore: true,
  });

  it('a reload with replace keeps only the pending and failed messages', () => {
    const state = apply(
      listed,
      { type: 'OPTIMISTIC_ADD', convId: 'c1', message: pending },
      { type: 'OPTIMISTIC_ADD', convId: 'c1', message: { ...pending, id: 'k2', clientId: 'k2', seq: TEMP_SEQ_BASE + 2, pending: false, failed: true } },
      { type: 'MESSAGES_LOADED', convId: 'c1', messages: [msg('m9', 9)], hasMore: false, replace: true },
    );
    expect(ids(state)).toEqual(['m9', 'k1', 'k2']);
    expect(state.hasMore.c1).toBe(false);
  });

  it('a live message in a history window updates the conversation but not the list', () => {
    const window = apply(listed, { type: 'MESSAGES_AROUND', convId: 'c1', messages: [msg('m2', 2)], hasMoreBefore: true, hasMoreAfter: true, targetId: 'm2', nonce: 4 });
    expect(ids(window)).toEqual(['m2']);
    expect(window.pendingJump).toEqual({ convId: 'c1', messageId: 'm2', nonce: 4 });
    const state = apply(window, { type: 'MESSAGE_NEW', message: msg('m50', 50), conversation: conv('c1', { unread: 3, lastMessage: { text: 'n', at: at(99), senderId: 'u2' } }) });
    expect(ids(state)).toEqual(['m2']);
    expect(state.conversations.get('c1')!.unread).toBe(3);
    expect(state.convOrder[1]).toBe('c1');
    const extended = apply(state, { type: 'MESSAGES_NEWER', convId: 'c1', messages: [msg('m3', 3)], hasMoreAfter: false });
    expect(ids(extended)).toEqual(['m2', 'm3']);
    expect(extended.hasMoreAfter.c1).toBeUndefined();
    const abandoned = apply(state, { type: 'JUMP_ABANDON', convId: 'c1' });
    expect(abandoned).toMatchObject({ pendingJump: null, loaded: {}, hasMoreAfter: {} });
    expect(ids(abandoned)).toEqual([]);
  });

  it('recall, reactions and pins change only the named message', () => {
    const reactions = [{ emoji: '👍', count: 1, userIds: ['u2'] }];
    const reacted = apply(listed, { type: 'MESSAGE_REACTION', convId: 'c1', messageId: 'm1', reactions });
    expect(messagesOf(reacted, 'c1').get('m1')?.reactions).toEqual(reactions);
    expect(messagesOf(reacted, 'c1').get('m2')).toBe(messagesOf(listed, 'c1').get('m2'));
    const cleared = apply(reacted, { type: 'MESSAGE_REACTION', convId: 'c1', messageId: 'm1', reactions: [] });
    expect(messagesOf(cleared, 'c1').get('m1')).not.toHaveProperty('reactions');
    const recalled = apply(reacted, { type: 'MESSAGE_UPDATED', convId: 'c1', message: msg('m1', 1, { recalled: true, text: '' }) });
    // A later page with the old copy does not bring the text back.
    const reloaded = apply(recalled, { type: 'MESSAGES_LOADED', convId: 'c1', messages: [msg('m1', 1)], hasMore: true });
    expect(messagesOf(reloaded, 'c1').get('m1')).toMatchObject({ recalled: true, text: '' });

    const pin = { by: 'me', at: at(60) };
    const withPins = apply(listed, { type: 'PINS_LOADED', convId: 'c1', messages: [msg('m2', 2, { pinned: pin })] });
    const pinned = apply(withPins, { type: 'MESSAGE_PINNED', convId: 'c1', message: msg('m1', 1, { pinned: pin, text: 'other' }) });
    expect(messagesOf(pinned, 'c1').get('m1')).toMatchObject({ pinned: pin, text: 'text-m1' });
    expect(pinned.pins.c1!.map((m) => m.id)).toEqual(['m1', 'm2']);
    const unpinned = apply(pinned, { type: 'MESSAGE_UNPINNED', convId: 'c1', messageId: 'm2' });
    expect(unpinned.pins.c1!.map((m) => m.id)).toEqual(['m1']);
  });
});

describe('reading, contacts and groups', () => {
  it.each<[string, ChatAction, Partial<Record<'unread' | 'myLastReadSeq' | 'peerLastReadSeq', number>>]>([
    ['READ_LOCAL clears unread and raises my mark', { type: 'READ_LOCAL', convId: 'c1', seq: 9 }, { unread: 0, myLastReadSeq: 9 }],
    ['READ_LOCAL never lowers my mark', { type: 'READ_LOCAL', convId: 'c1', seq: 2 }, { unread: 0, myLastReadSeq: 5 }],
    ['PEER_READ raises the peer mark', { type: 'PEER_READ', convId: 'c1', userId: 'u2', seq: 8 }, { peerLastReadSeq: 8 }],
    ['PEER_READ by me changes nothing', { type: 'PEER_READ', convId: 'c1', userId: 'me', seq: 8 }, { peerLastReadSeq: 1 }],
  ])('%s', (_name, action, expected) => {
    const state = apply(booted, { type: 'CONV_UPSERT', conversation: conv('c1', { unread: 4, myLastReadSeq: 5, peerLastReadSeq: 1 }) });
    expect(apply(state, action).conversations.get('c1')).toMatchObject(expected);
  });

  it('friends, requests, remarks and blocks', () => {
    const friend = apply(booted, { type: 'FRIEND_ADDED', friend: user('u4'), conversation: conv('c4', { peer: user('u4') }) });
    expect(friend.friendIds).toEqual(['u2', 'u3', 'u4']);
    expect(friend.incoming).toEqual([]);
    expect(friend.convOrder).toContain('c4');
    const removed = apply(friend, { type: 'FRIEND_REMOVED', friendId: 'u2' });
    expect(removed).toMatchObject({ friendIds: ['u3', 'u4'], remarks: {}, friendGroup: {} });
    expect(removed.users.u2).toBeDefined();
    const again = apply(booted, { type: 'REQUEST_IN', request: { ...request('r1', 'u4', 'me'), message: 'hi' } });
    expect(again.incoming).toHaveLength(1);
    expect(apply(booted, { type: 'REMARK_SET', friendId: 'u2', remark: '' }).remarks).toEqual({});
    const blocked = apply(booted, { type: 'BLOCK_SET', userId: 'u9', blocked: true }, { type: 'BLOCK_SET', userId: 'u8', blocked: true }, { type: 'BLOCK_SET', userId: 'u9', blocked: true });
    expect(blocked.blocks).toEqual(['u8', 'u9']);
  });

  it('reorders groups: unknown ids ignored, left-out ids after, only moved groups get new records', () => {
    const three = apply(booted, { type: 'GROUP_UPSERT', group: { id: 'g3', name: 'C', sortOrder: 3 } });
    const state = apply(three, { type: 'GROUPS_REORDER', order: ['g2', 'nope', 'g1'] });
    expect(state.groupOrder).toEqual(['g2', 'g1', 'g3']);
    expect(state.groupMeta.g2!.sortOrder).toBe(1);
    expect(state.groupMeta.g1!.sortOrder).toBe(2);
    expect(state.groupMeta.g3).toBe(three.groupMeta.g3);
    const removed = apply(state, { type: 'GROUP_REMOVED', groupId: 'g1' });
    expect(removed.friendGroup).toEqual({});
    expect(removed.groupOrder).toEqual(['g2', 'g3']);
  });

  it('counts a repeated join request once and files it under the group notices', () => {
    const group = apply(booted, { type: 'CONV_UPSERT', conversation: conv('g', { type: 'group', name: '群' }) }, { type: 'GLOBAL_JOIN_REQUESTS_LOADED', requests: [] });
    const join: JoinRequest = { id: 'j1', conversationId: 'g', user: user('u7'), createdAt: at(1) };
    const state = apply(group, { type: 'JOIN_REQUEST_IN', request: join }, { type: 'JOIN_REQUEST_IN', request: join });
    expect(state.joinReqBadge).toEqual({ g: 1 });
    expect(state.groupNotices).toEqual([
      { ...join, conversation: { id: 'g', name: '群', avatarColor: 'var(--avatar-neutral)', avatarUrl: null } },
    ]);
    expect(apply(state, { type: 'JOIN_REQUEST_REMOVE', convId: 'g', requestId: 'j1' }).groupNotices).toEqual([]);
  });

  it('removing the open conversation clears it everywhere', () => {
    const state = apply(
      booted,
      { type: 'SELECT_CONV', id: 'c1' },
      { type: 'MESSAGES_LOADED', convId: 'c1', messages: [msg('m1', 1)], hasMore: false },
      { type: 'PENDING_JUMP', convId: 'c1', messageId: 'm1', nonce: 1 },
      { type: 'CONV_GROUP_ASSIGN_ADD', convId: 'c1', groupId: 'x' },
      { type: 'TYPING_SET', convId: 'c1', userId: 'u2', at: 1 },
      { type: 'CONV_REMOVED', convId: 'c1' },
    );
    expect(state).toMatchObject({ activeConversationId: null, pendingJump: null, loaded: {}, typing: {}, convGroupAssign: {} });
    expect([state.messages.has('c1'), state.conversations.has('c1')]).toEqual([false, false]);
    expect(state.convOrder).toEqual(['c2', 'c3']);
  });

  it('presence reaches the user record and every conversation with that peer', () => {
    const state = apply(booted, { type: 'PRESENCE', userId: 'u2', online: true });
    expect(state.users.u2!.online).toBe(true);
    expect(state.conversations.get('c1')!.peer!.online).toBe(true);
    expect(state.conversations.get('c2')).toBe(booted.conversations.get('c2'));
  });
});

describe('no change answers the very same state', () => {
  const listed = apply(booted, { type: 'MESSAGES_LOADED', convId: 'c1', messages: [msg('m1', 1)], hasMore: false });
  it.each<[string, ChatAction]>([
    ['CONNECTION unchanged', { type: 'CONNECTION', status: 'connecting' }],
    ['USERS_UPSERT of nothing', { type: 'USERS_UPSERT', users: [null, undefined] }],
    ['PRESENCE unchanged', { type: 'PRESENCE', userId: 'u2', online: false }],
    ['MESSAGES_NEWER without a window', { type: 'MESSAGES_NEWER', convId: 'c1', messages: [msg('m2', 2)], hasMoreAfter: false }],
    ['PENDING_JUMP_CLEAR when none', { type: 'PENDING_JUMP_CLEAR' }],
    ['JUMP_ABANDON without a window', { type: 'JUMP_ABANDON', convId: 'c1' }],
    ['MESSAGE_UPDATED of an unknown message', { type: 'MESSAGE_UPDATED', convId: 'c1', message: msg('zz', 4) }],
    ['MESSAGE_UPDATED of an unknown list', { type: 'MESSAGE_UPDATED', convId: 'c9', message: msg('zz', 4) }],
    ['MESSAGE_REACTION of an unknown message', { type: 'MESSAGE_REACTION', convId: 'c1', messageId: 'zz', reactions: [] }],
    ['MESSAGE_UNPINNED of an unpinned message without pins', { type: 'MESSAGE_UNPINNED', convId: 'c1', messageId: 'm1' }],
    ['TYPING_CLEAR when absent', { type: 'TYPING_CLEAR', convId: 'c1' }],
    ['OPTIMISTIC_FAILED of an unknown client id', { type: 'OPTIMISTIC_FAILED', convId: 'c1', clientId: 'none' }],
    ['OPTIMISTIC_RETRY of an unknown client id', { type: 'OPTIMISTIC_RETRY', convId: 'c1', clientId: 'none' }],
    ['OPTIMISTIC_STRIP_REPLY without a quote', { type: 'OPTIMISTIC_STRIP_REPLY', convId: 'c1', clientId: 'none' }],
    ['READ_LOCAL of an unknown conversation', { type: 'READ_LOCAL', convId: 'nope', seq: 1 }],
    ['READ_LOCAL already read', { type: 'READ_LOCAL', convId: 'c1', seq: 0 }],
    ['PEER_READ not higher', { type: 'PEER_READ', convId: 'c1', userId: 'u2', seq: 0 }],
    ['REQUEST_REMOVE of an unknown request', { type: 'REQUEST_REMOVE', requestId: 'nope', box: 'incoming' }],
    ['FRIEND_REMOVED of a stranger', { type: 'FRIEND_REMOVED', friendId: 'u9' }],
    ['REMARK_SET unchanged', { type: 'REMARK_SET', friendId: 'u2', remark: '老王' }],
    ['REMARK_SET clearing none', { type: 'REMARK_SET', friendId: 'u3', remark: null }],
    ['BLOCK_SET already unblocked', { type: 'BLOCK_SET', userId: 'u2', blocked: false }],
    ['GROUPS_REORDER unchanged', { type: 'GROUPS_REORDER', order: ['g1', 'g2'] }],
    ['FRIEND_GROUP_ADD already there', { type: 'FRIEND_GROUP_ADD', friendId: 'u2', groupId: 'g1' }],
    ['FRIEND_GROUP_REMOVE not there', { type: 'FRIEND_GROUP_REMOVE', friendId: 'u3', groupId: 'g1' }],
    ['CONV_GROUP_ASSIGN_REMOVE not there', { type: 'CONV_GROUP_ASSIGN_REMOVE', convId: 'c1', groupId: 'x' }],
    ['CONV_GROUP_REMOVED unknown', { type: 'CONV_GROUP_REMOVED', groupId: 'x' }],
    ['CONV_REMOVED unknown', { type: 'CONV_REMOVED', convId: 'nope' }],
    ['JOIN_REQUEST_REMOVE nowhere', { type: 'JOIN_REQUEST_REMOVE', convId: 'c1', requestId: 'j' }],
    ['JOIN_REQ_BADGE_CLEAR absent', { type: 'JOIN_REQ_BADGE_CLEAR', convId: 'c1' }],
    ['MOMENTS_BADGE_CLEAR at 0', { type: 'MOMENTS_BADGE_CLEAR' }],
  ])('%s', (_name, action) => {
    expect(chatReducer(listed, action)).toBe(listed);
  });

  it('JOIN_REQUEST_REMOVE of a request neither list holds', () => {
    const loaded = apply(listed, { type: 'JOIN_REQUESTS_LOADED', convId: 'c1', requests: [] }, { type: 'GLOBAL_JOIN_REQUESTS_LOADED', requests: [] });
    expect(chatReducer(loaded, { type: 'JOIN_REQUEST_REMOVE', convId: 'c1', requestId: 'j' })).toBe(loaded);
  });

  it('keeps untouched tables and records by identity', () => {
    const state = apply(listed, { type: 'MESSAGE_NEW', message: msg('m2', 2), conversation: listed.conversations.get('c1')! });
    expect(state.users).toBe(listed.users);
    expect(state.conversations.get('c2')).toBe(listed.conversations.get('c2'));
    expect(state.friendIds).toBe(listed.friendIds);
    expect(messagesOf(state, 'c1').get('m1')).toBe(messagesOf(listed, 'c1').get('m1'));
    expect(state.convOrder).toBe(listed.convOrder);
  });

  // The server sends every record anew, as a fresh object, with each event.
  const copy = <T>(record: T): T => JSON.parse(JSON.stringify(record)) as T;

  it('a live message changes its own conversation and list only; the peer read again keeps the users table', () => {
    const c1 = listed.conversations.get('c1')!;
    const conversation = copy({ ...c1, unread: 1, lastMessage: { text: 'new', at: at(40), senderId: 'u2' } });
    const state = apply(listed, { type: 'MESSAGE_NEW', message: msg('m2', 2), conversation });
    expect(state.conversations.get('c1')).toBe(conversation);
    expect(state.messages.get('c1')).not.toBe(listed.messages.get('c1'));
    expect(state.users).toBe(listed.users);
    for (const id of ['c2', 'c3']) {
      expect(state.conversations.get(id)).toBe(listed.conversations.get(id));
      expect(state.messages.get(id)).toBe(listed.messages.get(id));
    }
  });

  it.each<[string, (state: ChatState) => ChatAction]>([
    ['CONV_UPSERT of the held record read again', (s) => ({ type: 'CONV_UPSERT', conversation: copy(s.conversations.get('c1')!) })],
    ['USERS_UPSERT of the held user read again', (s) => ({ type: 'USERS_UPSERT', users: [copy(s.users.u2!)] })],
  ])('%s changes nothing', (_name, actionOf) => {
    expect(chatReducer(listed, actionOf(listed))).toBe(listed);
  });
});
