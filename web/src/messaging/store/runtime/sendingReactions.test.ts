import { describe, expect, it, vi } from 'vitest';
import type { Message, MessageReaction } from '../../api';
import { msg } from '../fixtures.test-support';
import { messagesOf } from '../state';
import { failure } from './fakes.test-support';
import { flush, signedInSender, useSendingFakes } from './sendingFakes.test-support';

const REACTION = 'PUT /api/conversations/c1/messages/m1/reactions/%F0%9F%91%8D';
const UNREACTION = 'DELETE /api/conversations/c1/messages/m1/reactions/%F0%9F%91%8D';

useSendingFakes();

async function withHeld(messages: Message[], pins?: Message[]) {
  const s = await signedInSender();
  s.store.dispatch({ type: 'MESSAGES_LOADED', convId: 'c1', messages, hasMore: false, replace: true });
  if (pins) s.store.dispatch({ type: 'PINS_LOADED', convId: 'c1', messages: pins });
  const held = (id: string) => messagesOf(s.store.getState(), 'c1').get(id);
  return { ...s, held, pins: () => s.store.getState().pins.c1 };
}

describe('toggleReaction', () => {
  const theirs: MessageReaction[] = [
    { emoji: '👍', count: 1, userIds: ['u2'] },
    { emoji: '🎉', count: 2, userIds: ['u2', 'u3'] },
  ];

  it.each<[string, Partial<Message>]>([
    ['pending', { pending: true }],
    ['failed', { failed: true }],
    ['recalled', { recalled: true }],
    ['a system message', { type: 'system' }],
    ['a call record', { type: 'call' }],
  ])('does nothing for %s', async (_name, extra) => {
    const s = await withHeld([msg('m1', 1, extra)]);
    const state = s.store.getState();
    const before = s.fake.sent.length;
    s.actions.toggleReaction('c1', 'm1', '👍', false);
    await flush();
    expect(s.store.getState()).toBe(state);
    expect(s.fake.sent.length).toBe(before);
  });

  it.each<[string, boolean, MessageReaction[]]>([
    ['adding', false, theirs],
    ['removing', true, [{ emoji: '👍', count: 2, userIds: ['u2', 'me'] }, ...theirs.slice(1)]],
  ])('%s shows at once and a refused request restores exactly the list before', async (_name, remove, before) => {
    const s = await withHeld([msg('m1', 1, { reactions: before })]);
    s.fake.route(remove ? UNREACTION : REACTION, () => new Promise((resolve) => setTimeout(() => resolve(failure(500, 'X', '表态失败')), 5)));
    s.actions.toggleReaction('c1', 'm1', '👍', remove);
    const shown = s.held('m1')!.reactions!.find((entry) => entry.emoji === '👍')!;
    expect(shown.userIds.includes('me')).toBe(!remove);
    await vi.advanceTimersByTimeAsync(5);
    expect(s.held('m1')!.reactions).toEqual(before);
    expect(s.errors).toEqual([['c1', expect.objectContaining({ message: '表态失败' })]]);
  });

  it('takes back my only reaction to a message that had none, and keeps a newer list from the server', async () => {
    const s = await withHeld([msg('m1', 1), msg('m2', 2)]);
    s.fake.route(REACTION, () => failure(500));
    s.actions.toggleReaction('c1', 'm1', '👍', false);
    await flush();
    expect(s.held('m1')!.reactions).toBeUndefined();

    let refuse: (value: unknown) => void = () => undefined;
    s.fake.route('PUT /api/conversations/c1/messages/m2/reactions/%F0%9F%91%8D', () => new Promise((resolve) => (refuse = resolve)));
    s.actions.toggleReaction('c1', 'm2', '👍', false);
    s.store.dispatch({ type: 'MESSAGE_REACTION', convId: 'c1', messageId: 'm2', reactions: theirs });
    refuse(failure(500));
    await flush();
    expect(s.held('m2')!.reactions).toEqual(theirs);
  });

  it('signs out on an auth failure instead of telling the listeners', async () => {
    const s = await withHeld([msg('m1', 1)]);
    s.fake.route(REACTION, () => failure(401));
    s.actions.toggleReaction('c1', 'm1', '👍', false);
    await flush();
    expect(s.signOut).toHaveBeenCalledTimes(1);
    expect(s.errors).toEqual([]);
  });
});

describe('pins', () => {
  const PIN = 'POST /api/conversations/c1/messages/m1/pin';
  const UNPIN = 'DELETE /api/conversations/c1/messages/m1/pin';
  const oldPin = { by: 'u2', at: '2024-01-01T00:00:00.000Z' };

  it('pins at once as me, then takes the server copy', async () => {
    const s = await withHeld([msg('m1', 1)], []);
    const serverPin = { by: 'me', at: '2024-03-01T08:00:01.000Z' };
    s.fake.route(PIN, () => new Promise((resolve) => setTimeout(() => resolve({ message: msg('m1', 1, { pinned: serverPin }) }), 5)));
    const done = s.actions.pinMessage('c1', 'm1');
    expect(s.held('m1')!.pinned).toEqual({ by: 'me', at: '2024-03-01T08:00:00.000Z' });
    await vi.advanceTimersByTimeAsync(5);
    await done;
    expect(s.held('m1')!.pinned).toEqual(serverPin);
    expect(s.pins()!.map((pin) => pin.id)).toEqual(['m1']);
  });

  it('a refused pin restores the message and the pinned list exactly, and fails to the caller', async () => {
    const older = [msg('p1', 1, { pinned: oldPin }), msg('p2', 2, { pinned: oldPin })];
    const s = await withHeld([msg('m1', 3)], older);
    s.fake.route(PIN, () => failure(403, 'FORBIDDEN', '无权置顶'));
    await expect(s.actions.pinMessage('c1', 'm1')).rejects.toMatchObject({ message: '无权置顶' });
    expect(s.held('m1')!.pinned ?? null).toBeNull();
    expect(s.pins()).toEqual(older);
    expect(s.signOut).not.toHaveBeenCalled();
  });

  it('pins nothing that is pending or failed', async () => {
    const s = await withHeld([msg('m1', 1, { pending: true }), msg('m2', 2, { failed: true })]);
    await s.actions.pinMessage('c1', 'm1');
    await s.actions.pinMessage('c1', 'm2');
    expect(s.fake.count(PIN)).toBe(0);
  });

  it('unpins a message held only in the pinned list; a refusal puts its pin back in its place', async () => {
    const pins = [msg('p0', 5, { pinned: oldPin }), msg('m1', 1, { pinned: oldPin }), msg('p2', 2, { pinned: oldPin })];
    const s = await withHeld([], pins);
    let refuse: (value: unknown) => void = () => undefined;
    s.fake.route(UNPIN, () => new Promise((resolve) => (refuse = resolve)));
    const done = s.actions.unpinMessage('c1', 'm1');
    expect(s.pins()!.map((pin) => pin.id)).toEqual(['p0', 'p2']);
    refuse(failure(401));
    await expect(done).rejects.toMatchObject({ status: 401 });
    expect(s.pins()).toEqual(pins);
    expect(s.signOut).toHaveBeenCalledTimes(1);
  });

  it('unpins a held message for good when the server agrees', async () => {
    const s = await withHeld([msg('m1', 1, { pinned: oldPin })], [msg('m1', 1, { pinned: oldPin })]);
    await s.actions.unpinMessage('c1', 'm1');
    expect(s.held('m1')!.pinned).toBeNull();
    expect(s.pins()).toEqual([]);
    expect(s.fake.count(UNPIN)).toBe(1);
  });
});

describe('recall and forwarding', () => {
  it('recalls with the server copy; a refusal fails to the caller and changes nothing', async () => {
    const s = await withHeld([msg('m1', 1, { senderId: 'me' })]);
    s.fake.route('POST /api/conversations/c1/messages/m1/recall', () => ({ message: msg('m1', 1, { senderId: 'me', recalled: true, text: '' }) }));
    await s.actions.recallMessage('c1', 'm1');
    expect(s.held('m1')).toMatchObject({ recalled: true, text: '' });

    s.store.dispatch({ type: 'MESSAGES_LOADED', convId: 'c1', messages: [msg('m2', 2)], hasMore: false });
    s.fake.route('POST /api/conversations/c1/messages/m2/recall', () => failure(400, 'RECALL_EXPIRED', '超过撤回时限'));
    const state = s.store.getState();
    await expect(s.actions.recallMessage('c1', 'm2')).rejects.toMatchObject({ message: '超过撤回时限' });
    expect(s.store.getState()).toBe(state);
    expect(s.errors).toEqual([]);
  });

  it('forwards and merge-forwards with the given or a new client id, adding nothing to the target', async () => {
    const s = await signedInSender();
    const state = s.store.getState();
    await s.actions.forwardMessage('c9', 'c1', 'm1', 'cid-1');
    await s.actions.forwardMessage('c9', 'c1', 'm2');
    const ids = ['m1', 'm2'];
    await s.actions.mergeForwardMessages('c9', 'c1', ids);
    const sent = s.fake.sent.slice(-3);
    expect(sent.map((request) => `${request.method} ${request.path}`)).toEqual([
      'POST /api/conversations/c9/messages/forward',
      'POST /api/conversations/c9/messages/forward',
      'POST /api/conversations/c9/messages/merge-forward',
    ]);
    expect(sent[0]!.body).toEqual({ sourceConversationId: 'c1', messageId: 'm1', clientId: 'cid-1' });
    expect(sent[1]!.body).toEqual({ sourceConversationId: 'c1', messageId: 'm2', clientId: expect.stringMatching(/^[0-9a-f-]{36}$/) });
    expect(sent[2]!.body).toEqual({ sourceConversationId: 'c1', messageIds: ['m1', 'm2'], clientId: expect.stringMatching(/^[0-9a-f-]{36}$/) });
    expect(s.store.getState()).toBe(state);

    s.fake.route('POST /api/conversations/c9/messages/merge-forward', () => failure(401));
    await expect(s.actions.mergeForwardMessages('c9', 'c1', ids)).rejects.toMatchObject({ status: 401 });
    expect(s.signOut).toHaveBeenCalledTimes(1);
  });
});
