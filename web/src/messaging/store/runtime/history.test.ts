import { describe, expect, it, vi } from 'vitest';
import { TEMP_SEQ_BASE, type MessagePage } from '../../api';
import { at, conv, msg, user } from '../fixtures.test-support';
import { messagesOf, type ChatState } from '../state';
import { deferred, flush, signedInContacts, useContactFakes } from './contactFakes.test-support';
import { failure } from './fakes.test-support';
import { RESET_MAX_ROUNDS } from './runtime';

useContactFakes();

const MESSAGES = 'GET /api/conversations/c1/messages';
const page = (seqs: number[], extra: Partial<MessagePage> = {}): MessagePage => ({
  messages: seqs.map((seq) => msg(`m${seq}`, seq)),
  hasMore: true,
  ...extra,
});
const ids = (state: ChatState) => messagesOf(state, 'c1').toArray().map((message) => message.id);
const unsent = msg('k1', TEMP_SEQ_BASE + 1, { clientId: 'k1', senderId: 'me', pending: false, failed: true });

async function signedIn() {
  const s = await signedInContacts();
  const sent = (key = MESSAGES) => s.fake.sent.filter((request) => `${request.method} ${request.path}` === key);
  const queries = () => sent().map((request) => request.query);
  const reads = () => sent('POST /api/conversations/c1/read').map((request) => request.body);
  const socket = s.socket();
  return { ...s, socket, sent, queries, reads };
}

/** Signed in with c1 open at its newest page. */
async function opened(seqs: number[]) {
  const s = await signedIn();
  s.fake.route(MESSAGES, () => page(seqs));
  s.actions.selectConversation('c1');
  await flush();
  return s;
}

/** Signed in with a history window on c1 around m2. */
async function inWindow() {
  const s = await signedIn();
  s.fake.route(MESSAGES, () => page([1, 2, 3], { hasMoreBefore: false, hasMoreAfter: true }));
  await s.actions.jumpToMessage('c1', 2, 'm2');
  return s;
}

describe('loadOlder', () => {
  it('asks for the page before the first confirmed message, puts it in front, and stops at the start', async () => {
    const s = await opened([5, 6]);
    s.store.dispatch({ type: 'OPTIMISTIC_ADD', convId: 'c1', message: unsent });
    s.fake.route(MESSAGES, () => page([3, 4, 5], { hasMore: false }));
    s.actions.loadOlder('c1');
    await flush();
    expect(s.queries()).toEqual(['', '?before=5']);
    expect(ids(s.state())).toEqual(['m3', 'm4', 'm5', 'm6', 'k1']);
    expect(s.state().hasMore.c1).toBe(false);
    s.actions.loadOlder('c1');
    await flush();
    expect(s.queries()).toHaveLength(2);
  });

  it('sends nothing for a list that holds only unsent copies', async () => {
    const s = await signedIn();
    s.store.dispatch({ type: 'OPTIMISTIC_ADD', convId: 'c1', message: unsent });
    s.actions.loadOlder('c1');
    await flush();
    expect(s.queries()).toEqual([]);
  });

  it('lets two calls in a row both run, and the merge keeps one copy of each message', async () => {
    const s = await opened([5, 6]);
    s.fake.route(MESSAGES, () => page([3, 4]));
    s.actions.loadOlder('c1');
    s.actions.loadOlder('c1');
    await flush();
    expect(s.queries()).toEqual(['', '?before=5', '?before=5']);
    expect(ids(s.state())).toEqual(['m3', 'm4', 'm5', 'm6']);
  });

  it.each([
    ['drops another failure', 500, 0],
    ['signs out on 401', 401, 1],
  ])('%s and keeps the list', async (_case, status, signOuts) => {
    const s = await opened([5, 6]);
    s.fake.route(MESSAGES, () => failure(status));
    s.actions.loadOlder('c1');
    await flush();
    expect(ids(s.state())).toEqual(['m5', 'm6']);
    expect(s.signOut).toHaveBeenCalledTimes(signOuts);
  });
});

describe('loadOlder while the list is replaced', () => {
  const PAGE = 4;
  /** The server's page for a query: `PAGE` messages before `before`, else the newest ones. */
  const pageOf = (query: string, newest: number): MessagePage => {
    const before = Number(new URLSearchParams(query).get('before') ?? newest + 1);
    const from = Math.max(1, before - PAGE);
    return page(Array.from({ length: before - from }, (_, k) => from + k), { hasMore: from > 1 });
  };
  const seqs = (state: ChatState) => messagesOf(state, 'c1').toArray().map((message) => message.seq);
  const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, k) => from + k);

  type Race = 'older first' | 'newest first';
  const NEWEST = '';
  const OLDER = '?before=5';
  const answerOrder: Record<Race, string[]> = { 'older first': [OLDER, NEWEST], 'newest first': [NEWEST, OLDER] };

  /**
   * c1 shows 5–8 while the server has grown to 16, and "查看更早消息" races the newest page.
   * `kept`: a reload unloaded the list while it was closed, and opening it asks for the newest
   * page; else it is open and a reopen of the socket reloads it. The replies are answered by
   * hand in the race's order (held), or after timers that make that order (delayed).
   */
  async function race(kept: boolean, reply: 'held' | 'delayed', order: Race) {
    const s = await signedIn();
    let newest = 8;
    s.fake.route(MESSAGES, (sent) => pageOf(sent.query, newest));
    s.actions.selectConversation('c1');
    await flush();
    if (kept) {
      s.actions.selectConversation(null);
      s.socket.emit({ type: 'reconnected' });
      await flush();
    }
    newest = 16;
    const sentBefore = s.queries().length;
    const waiting: Array<{ query: string; answer: () => void }> = [];
    s.fake.route(MESSAGES, (sent) => {
      const answer = pageOf(sent.query, newest);
      return new Promise((resolve) => {
        const turn = answerOrder[order].indexOf(sent.query);
        if (reply === 'delayed') setTimeout(() => resolve(answer), turn < 0 ? 5 : 10 * (turn + 1));
        else waiting.push({ query: sent.query, answer: () => resolve(answer) });
      });
    });
    if (kept) s.actions.selectConversation('c1');
    s.actions.loadOlder('c1');
    if (!kept) s.socket.emit({ type: 'reconnected' });
    await flush();
    expect(seqs(s.state())).toEqual(range(5, 8));
    const release = async (query: string) => {
      waiting.splice(waiting.findIndex((held) => held.query === query), 1)[0]!.answer();
      await flush();
    };
    if (reply === 'held') {
      for (const query of answerOrder[order]) await release(query);
      while (waiting.length > 0) await release(waiting[0]!.query);
    }
    await vi.advanceTimersByTimeAsync(100);
    return { ...s, sent: () => s.queries().slice(sentBefore).sort() };
  }

  const KEPT = 'a list kept from before a reload';
  it.each(
    [KEPT, 'the open list reloaded'].flatMap((setup) =>
      (['held', 'delayed'] as const).flatMap((reply) => [
        [setup, reply, 'older first', range(13, 16), [NEWEST, OLDER]] as const,
        // The older page no longer adjoins the list: it is asked again before the new first message.
        [setup, reply, 'newest first', range(9, 16), [NEWEST, '?before=13', OLDER]] as const,
      ]),
    ),
  )('%s, replies %s, %s: no hidden gap, older messages stay reachable', async (setup, reply, order, list, sent) => {
    const s = await race(setup === KEPT, reply, order);
    expect(seqs(s.state())).toEqual(list);
    expect(s.state().hasMore.c1).toBe(true);
    expect(s.sent()).toEqual(sent);
  });
});

describe('resetToLatest', () => {
  it.each<[string, number | null, number[][], number]>([
    ['one round when the page reaches the newest message', 6, [[5, 6]], 1],
    ['one round when the conversation has no last message', null, [[5]], 1],
    ['another round while a newer message was on its way', 8, [[5, 6], [7, 8]], 2],
    ['no more rounds than the cap', 99, [[5], [6], [7], [8], [9]], RESET_MAX_ROUNDS],
  ])('%s', async (_case, newest, pages, rounds) => {
    const s = await signedIn();
    const lastMessage = newest === null ? null : { text: '', at: at(newest), senderId: 'u2' };
    s.socket.emit({ type: 'conversation.upsert', conversation: conv('c1', { peer: user('u2'), lastMessage }) });
    s.runFrame();
    let round = 0;
    s.fake.route(MESSAGES, () => page(pages[round++]!));
    await s.actions.resetToLatest('c1');
    expect(s.queries()).toEqual(Array<string>(rounds).fill(''));
    expect(ids(s.state())).toEqual(pages[rounds - 1]!.map((seq) => `m${seq}`));
  });

  it.each([
    ['hidden', false, []],
    ['shown', true, [{ seq: 6 }, { seq: 8 }]],
  ])('marks each round read only while the open conversation is shown (%s)', async (_case, shown, expected) => {
    const s = await opened([1]);
    s.actions.setChatVisible(shown);
    await flush();
    const before = s.reads().length;
    const lastMessage = { text: '', at: at(8), senderId: 'u2' };
    s.socket.emit({ type: 'conversation.upsert', conversation: conv('c1', { peer: user('u2'), unread: 2, myLastReadSeq: 1, lastMessage }) });
    s.runFrame();
    const pages = [[5, 6], [7, 8]];
    let round = 0;
    s.fake.route(MESSAGES, () => page(pages[round++]!));
    await s.actions.resetToLatest('c1');
    await flush();
    expect(s.reads().slice(before)).toEqual(expected);
  });

  it.each([
    ['fails with the error of another failure', 500, 0],
    ['signs out on 401 and fails with it', 401, 1],
  ])('%s, and a later call runs again', async (_case, status, signOuts) => {
    const s = await signedIn();
    s.fake.route(MESSAGES, () => failure(status));
    await expect(s.actions.resetToLatest('c1')).rejects.toMatchObject({ status });
    expect(s.signOut).toHaveBeenCalledTimes(signOuts);
    s.fake.route(MESSAGES, () => page([5]));
    await s.actions.resetToLatest('c1');
    expect(s.queries()).toHaveLength(2);
    expect(ids(s.state())).toEqual(['m5']);
  });
});

describe('a live message while a history window is open', () => {
  it('updates the conversation, leaves the slice as it is, then reloads the newest end and closes the window', async () => {
    const s = await inWindow();
    s.actions.setChatVisible(true);
    await flush();
    const newest = deferred<MessagePage>();
    s.fake.route(MESSAGES, () => newest.promise);
    const readsBefore = s.reads().length;
    s.socket.emit({
      type: 'message.new',
      message: msg('m50', 50),
      conversation: conv('c1', { peer: user('u2'), unread: 1, lastMessage: { text: '新', at: at(50), senderId: 'u2' } }),
    });
    s.runFrame();
    await flush();
    expect(s.state().conversations.get('c1')).toMatchObject({ unread: 1, lastMessage: { text: '新' } });
    expect(ids(s.state())).toEqual(['m1', 'm2', 'm3']);
    expect(s.state().hasMoreAfter.c1).toBe(true);
    expect(s.queries().at(-1)).toBe('');
    expect(s.reads()).toHaveLength(readsBefore);

    newest.resolve(page([49, 50]));
    await flush();
    expect(ids(s.state())).toEqual(['m49', 'm50']);
    expect(s.state().hasMoreAfter.c1).toBeUndefined();
    expect(s.reads().at(-1)).toEqual({ seq: 50 });
    expect(s.state().conversations.get('c1')!.unread).toBe(0);
  });
});

describe('a refresh of the open conversation', () => {
  it('reloads its newest page in place of the held list, keeping unsent copies and closing a history window', async () => {
    const s = await inWindow();
    s.store.dispatch({ type: 'OPTIMISTIC_ADD', convId: 'c1', message: unsent });
    s.fake.route(MESSAGES, () => page([9, 10], { hasMore: false }));
    s.socket.emit({ type: 'reconnected' });
    await flush();
    expect(s.queries().at(-1)).toBe('');
    expect(ids(s.state())).toEqual(['m9', 'm10', 'k1']);
    expect(s.state()).toMatchObject({ hasMoreAfter: {}, loaded: { c1: true }, hasMore: { c1: false }, activeConversationId: 'c1' });
  });

  it.each([
    ['no conversation is open', null],
    ['the open one was never loaded', 'g1'],
  ])('sends no page request when %s', async (_case, open) => {
    const s = await signedIn();
    s.store.dispatch({ type: 'SELECT_CONV', id: open });
    s.socket.emit({ type: 'reconnected' });
    await flush();
    expect(s.fake.sent.filter((request) => request.path.endsWith('/messages'))).toEqual([]);
  });

  it('drops the page when the store was stopped meanwhile', async () => {
    const s = await opened([1, 2]);
    const newest = deferred<MessagePage>();
    s.fake.route(MESSAGES, () => newest.promise);
    s.socket.emit({ type: 'reconnected' });
    await flush();
    s.controller.stop();
    newest.resolve(page([9]));
    await flush();
    expect(ids(s.state())).toEqual(['m1', 'm2']);
  });
});
