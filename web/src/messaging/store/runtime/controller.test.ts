// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Conversation, Message } from '../../api';
import type { WsEvent } from '../../events';
import { at, conv, msg, user } from '../fixtures.test-support';
import { messagesOf } from '../state';
import { failure, installFakeServer, startController } from './fakes.test-support';
import { prefetchFirstLoad } from './firstLoad';
import { BOOTSTRAP_RETRY_MS, BOOTSTRAP_TIMEOUT_MS, TYPING_CLEAR_MS } from './runtime';

const MESSAGES = 'GET /api/conversations/c1/messages';
const LISTS = ['GET /api/friends', 'GET /api/friends/requests', 'GET /api/conversations', 'GET /api/friend-groups', 'GET /api/conversation-groups'];

let conversations: Conversation[];

function server() {
  return installFakeServer({
    'GET /api/me': () => ({ user: user('me') }),
    'GET /api/friends': () => ({ friends: [user('u2')] }),
    'GET /api/friends/requests': () => ({ incoming: [], outgoing: [] }),
    'GET /api/conversations': () => ({ conversations }),
    'GET /api/friend-groups': () => ({ groups: [], assignments: {} }),
    'GET /api/conversation-groups': () => ({ groups: [], assignments: {} }),
    'GET /api/blocks': () => ({ users: [] }),
    [MESSAGES]: () => ({ messages: [msg('m1', 1), msg('m2', 2)], hasMore: false }),
  });
}

const flush = () => vi.advanceTimersByTimeAsync(0);

function liveMessage(message: Message, conversation: Conversation = conversations[0]!) {
  return { type: 'message.new' as const, message, conversation, clientId: null };
}

beforeEach(() => {
  vi.useFakeTimers();
  conversations = [conv('c1', { peer: user('u2'), unread: 2 })];
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function signedIn() {
  const fake = server();
  const s = startController();
  s.controller.start();
  await flush();
  return { ...s, fake };
}

describe('start-up and refresh', () => {
  it('loads everything with the session token, opens the socket, and refreshes on its first open', async () => {
    const { store, fake, socket } = await signedIn();
    expect(store.getState()).toMatchObject({ ready: true, meId: 'me', friendIds: ['u2'], convOrder: ['c1'] });
    expect(fake.sent.every((request) => request.token === 'tok-A')).toBe(true);
    expect(fake.count('GET /api/blocks')).toBe(1);
    expect(socket().token).toBe('tok-A');
    socket().emit({ type: 'connection', online: true });
    socket().emit({ type: 'reconnected' });
    await flush();
    expect(store.getState().connection).toBe('online');
    for (const key of LISTS) expect(fake.count(key)).toBe(2);
    expect(fake.count('GET /api/me')).toBe(1);
  });

  it('retries a failed first load every 5 seconds and signs out at once on 401', async () => {
    const fake = server();
    let fail = 2;
    fake.route('GET /api/me', () => (fail-- > 0 ? failure(500) : { user: user('me') }));
    const { controller, store, signOut } = startController();
    controller.start();
    await flush();
    expect(store.getState().connection).toBe('offline');
    await vi.advanceTimersByTimeAsync(BOOTSTRAP_RETRY_MS - 1);
    expect(fake.count('GET /api/me')).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(BOOTSTRAP_RETRY_MS);
    expect(store.getState().ready).toBe(true);
    expect(fake.count('GET /api/me')).toBe(3);
    expect(signOut).not.toHaveBeenCalled();

    fake.route('GET /api/me', () => failure(401));
    const other = startController();
    other.controller.start();
    await flush();
    await vi.advanceTimersByTimeAsync(BOOTSTRAP_RETRY_MS * 2);
    expect(other.signOut).toHaveBeenCalledTimes(1);
    expect(other.store.getState().connection).toBe('connecting');
  });

  it.each([
    ['takes the load started at sign-in for its token instead of asking again', 'tok-A', 1],
    ["asks for its own when the load started at sign-in was another session's", 'tok-B', 2],
  ])('%s', async (_case, prefetched, asked) => {
    const fake = server();
    prefetchFirstLoad(prefetched);
    await flush();
    const { controller, store } = startController('tok-A');
    controller.start();
    await flush();
    expect(store.getState()).toMatchObject({ ready: true, meId: 'me', convOrder: ['c1'] });
    for (const key of ['GET /api/me', ...LISTS]) expect(fake.count(key)).toBe(asked);
  });

  it('asks again on a retry after a failed load started at sign-in', async () => {
    const fake = server();
    let fail = true;
    fake.route('GET /api/me', () => (fail ? failure(500) : { user: user('me') }));
    prefetchFirstLoad('tok-A');
    await flush();
    fail = false;
    const { controller, store } = startController('tok-A');
    controller.start();
    await flush();
    expect(store.getState().connection).toBe('offline');
    await vi.advanceTimersByTimeAsync(BOOTSTRAP_RETRY_MS);
    expect(store.getState().ready).toBe(true);
    expect(fake.count('GET /api/me')).toBe(2);
  });

  it('gives a hung first-load request a time limit, then retries', async () => {
    const fake = server();
    let hang = true;
    fake.route('GET /api/friends', () => (hang ? new Promise(() => undefined) : { friends: [] }));
    const { controller, store } = startController();
    controller.start();
    await vi.advanceTimersByTimeAsync(BOOTSTRAP_TIMEOUT_MS - 1);
    expect(store.getState().connection).toBe('connecting');
    hang = false;
    await vi.advanceTimersByTimeAsync(1);
    expect(store.getState().connection).toBe('offline');
    await vi.advanceTimersByTimeAsync(BOOTSTRAP_RETRY_MS);
    expect(store.getState().ready).toBe(true);
  });

  it('a stopped session drops late replies and never signs the next session out', async () => {
    const fake = server();
    let release: (reply: unknown) => void = () => undefined;
    fake.route('GET /api/me', () => new Promise((resolve) => (release = resolve)));
    const { controller, store, signOut } = startController();
    controller.start();
    await flush();
    controller.stop();
    release(failure(401));
    await flush();
    expect(signOut).not.toHaveBeenCalled();
    expect(store.getState().ready).toBe(false);

    // An old session's reading action answered 401 after the stop: no sign-out either.
    const old = await signedIn();
    old.fake.route(MESSAGES, () => new Promise((resolve) => (release = resolve)));
    old.actions.selectConversation('c1');
    await flush();
    old.controller.stop();
    window.sessionStorage.setItem('nv_bearer_token', 'tok-B');
    release(failure(401));
    await flush();
    expect(old.signOut).not.toHaveBeenCalled();
    expect(old.socket().disposed).toBe(true);
    expect(old.fake.sent.every((request) => request.token === 'tok-A')).toBe(true);
    window.sessionStorage.clear();
  });

  it('signs out on a session-expired socket and on a 401 of a reading action', async () => {
    const { socket, signOut, actions, fake } = await signedIn();
    socket().emit({ type: 'auth-expired' });
    expect(signOut).toHaveBeenCalledTimes(1);
    fake.route(MESSAGES, () => failure(403, 'UNAUTHORIZED'));
    actions.selectConversation('c1');
    await flush();
    expect(signOut).toHaveBeenCalledTimes(2);
  });
});

describe('live events', () => {
  it('gives every event to the listeners first, unchanged, then applies it', async () => {
    const { socket, actions, store, runFrame } = await signedIn();
    const seen: string[] = [];
    const event = liveMessage(msg('m9', 9));
    const stop = actions.onWsEvent((received) => {
      expect(received).toBe(event);
      seen.push(`first:${messagesOf(store.getState(), 'c1').length}`);
    });
    actions.onWsEvent(() => {
      throw new Error('a broken listener');
    });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    socket().emit(event);
    expect(seen).toEqual(['first:0']);
    runFrame();
    expect(messagesOf(store.getState(), 'c1').get('m9')).toBeDefined();
    stop();
    socket().emit({ type: 'call.ended', callId: 'x', reason: 'hangup' });
    expect(seen).toHaveLength(1);
  });

  it('marks a live message read only in the open, visible conversation and only when someone else sent it', async () => {
    const { socket, actions, fake, runFrame } = await signedIn();
    actions.selectConversation('c1');
    await flush();
    const reads = () => fake.sent.filter((request) => request.path === '/api/conversations/c1/read').map((r) => r.body);
    expect(reads()).toEqual([{ seq: 2 }]);

    socket().emit(liveMessage(msg('m3', 3), conv('c1', { unread: 1 })));
    runFrame();
    await flush();
    expect(reads()).toHaveLength(1);
    actions.setChatVisible(true);
    await flush();
    expect(reads()).toEqual([{ seq: 2 }, { seq: 3 }]);

    socket().emit(liveMessage(msg('m4', 4, { senderId: 'me' }), conv('c1', { myLastReadSeq: 4 })));
    socket().emit(liveMessage(msg('m5', 5), conv('c1', { unread: 1 })));
    runFrame();
    await flush();
    expect(reads()).toEqual([{ seq: 2 }, { seq: 3 }, { seq: 5 }]);
  });

  it('keeps a typing indicator for six seconds after the last event and clears it with a message', async () => {
    const { socket, store, runFrame } = await signedIn();
    const typing = () => store.getState().typing.c1?.userId;
    const live = (...events: WsEvent[]) => {
      for (const event of events) socket().emit(event);
      runFrame();
    };
    live({ type: 'typing', conversationId: 'c1', userId: 'u2' });
    await vi.advanceTimersByTimeAsync(4_000);
    live({ type: 'typing', conversationId: 'c1', userId: 'u2' });
    await vi.advanceTimersByTimeAsync(TYPING_CLEAR_MS - 1);
    expect(typing()).toBe('u2');
    await vi.advanceTimersByTimeAsync(1);
    expect(typing()).toBeUndefined();
    live({ type: 'typing', conversationId: 'c1', userId: 'me' });
    expect(typing()).toBeUndefined();
    live({ type: 'typing', conversationId: 'c1', userId: 'u2' });
    expect(typing()).toBe('u2');
    live(liveMessage(msg('m3', 3)));
    expect(typing()).toBeUndefined();
    // In one frame, too: the message ends the typing that came before it.
    live({ type: 'typing', conversationId: 'c1', userId: 'u2' }, liveMessage(msg('m4', 4)));
    expect(typing()).toBeUndefined();
    await vi.advanceTimersByTimeAsync(TYPING_CLEAR_MS);
    expect(typing()).toBeUndefined();
  });

  it('turns contact, conversation and moment events into state', async () => {
    const { socket, store, deps, runFrame } = await signedIn();
    socket().emit({ type: 'friend.removed', userId: 'u2' });
    socket().emit({ type: 'conversation.read', conversationId: 'c1', userId: 'u2', seq: 4 });
    socket().emit({ type: 'moment.new', post: {} as never });
    socket().emit({ type: 'user.avatar-updated' });
    socket().emit({ type: 'user.avatar-updated' });
    socket().emit({ type: 'conversation.removed', conversationId: 'c1' });
    runFrame();
    expect(store.getState()).toMatchObject({ friendIds: [], momentsBadge: 1, convOrder: [] });
    expect(deps.refreshAllAvatars).toHaveBeenCalledTimes(1);
  });
});

describe('reading', () => {
  it('reopening a conversation after a refresh replaces the stale list but keeps live messages that arrived meanwhile', async () => {
    const { socket, actions, store, fake, runFrame } = await signedIn();
    actions.selectConversation('c1');
    await flush();
    actions.selectConversation(null);
    // Long offline: the server moved on to m100..m101 while the list still holds m1, m2.
    socket().emit({ type: 'reconnected' });
    await flush();
    let release: () => void = () => undefined;
    fake.route(MESSAGES, () => new Promise((resolve) => (release = () => resolve({ messages: [msg('m100', 100), msg('m101', 101)], hasMore: true }))));
    actions.selectConversation('c1');
    await flush();
    socket().emit(liveMessage(msg('m102', 102)));
    runFrame();
    release();
    await flush();
    expect(messagesOf(store.getState(), 'c1').toArray().map((m) => m.id)).toEqual(['m100', 'm101', 'm102']);
  });

  it('a jump to a held message sends nothing and gives a new nonce each time', async () => {
    const { actions, store, fake } = await signedIn();
    actions.selectConversation('c1');
    await flush();
    const before = fake.sent.length;
    await actions.jumpToMessage('c1', 1, 'm1');
    const first = store.getState().pendingJump;
    await actions.jumpToMessage('c1', 1, 'm1');
    expect(fake.sent.length).toBe(before);
    expect(store.getState().pendingJump?.nonce).not.toBe(first?.nonce);
  });

  it('a failed jump into a never-opened conversation loads its newest page instead', async () => {
    const { actions, store, fake } = await signedIn();
    fake.route(MESSAGES, (request) => (request.query.includes('around') ? failure(500) : { messages: [msg('m2', 2)], hasMore: false }));
    await expect(actions.jumpToMessage('c1', 1, 'm1')).rejects.toMatchObject({ status: 500 });
    await flush();
    expect(store.getState().activeConversationId).toBe('c1');
    expect(store.getState().loaded.c1).toBe(true);
  });

  it('opens a history window, extends it and returns to the newest end with one series of requests', async () => {
    const { actions, store, fake } = await signedIn();
    fake.route(MESSAGES, (request) => {
      if (request.query.includes('around')) return { messages: [msg('m1', 1)], hasMore: false, hasMoreBefore: false, hasMoreAfter: true };
      if (request.query.includes('after')) return { messages: [msg('m2', 2)], hasMore: false, hasMoreAfter: true };
      return { messages: [msg('m5', 5)], hasMore: true };
    });
    await actions.jumpToMessage('c1', 1, 'm1');
    expect(store.getState().hasMoreAfter.c1).toBe(true);
    actions.loadNewer('c1');
    actions.loadNewer('c1');
    await flush();
    expect(fake.sent.filter((r) => r.query.includes('after'))).toHaveLength(1);
    expect(messagesOf(store.getState(), 'c1').toArray().map((m) => m.id)).toEqual(['m1', 'm2']);
    const newest = () => fake.sent.filter((r) => r.path.endsWith('/messages') && r.query === '').length;
    const count = newest();
    await Promise.all([actions.resetToLatest('c1'), actions.resetToLatest('c1')]);
    expect(newest()).toBe(count + 1);
    expect(store.getState().hasMoreAfter.c1).toBeUndefined();
    expect(messagesOf(store.getState(), 'c1').toArray().map((m) => m.id)).toEqual(['m5']);
  });

  it('throttles typing requests to one every three seconds per conversation', async () => {
    const { actions, fake } = await signedIn();
    for (let second = 0; second <= 7; second++) {
      actions.sendTyping('c1');
      await vi.advanceTimersByTimeAsync(1_000);
    }
    expect(fake.count('POST /api/conversations/c1/typing')).toBe(3);
  });

  it('opening the open, read conversation again sends no read request', async () => {
    conversations = [conv('c1', { unread: 0, myLastReadSeq: 2, lastMessage: { text: '', at: at(2), senderId: 'u2' } })];
    const { actions, fake } = await signedIn();
    actions.selectConversation('c1');
    await flush();
    actions.selectConversation('c1');
    await flush();
    expect(fake.count('POST /api/conversations/c1/read')).toBe(0);
  });
});
