import { describe, expect, it, vi } from 'vitest';
import { createChatStore } from './chatStore';
import { conv, msg } from './fixtures.test-support';
import { messagesOf } from './state';

const arrives = (seq: number) =>
  ({ type: 'MESSAGE_NEW', message: msg(`m${seq}`, seq), conversation: conv('c1', { unread: seq }) }) as const;

function watched() {
  const store = createChatStore();
  const told = vi.fn();
  store.subscribe(told);
  const seqs = () => messagesOf(store.getState(), 'c1').toArray().map((message) => message.seq);
  return { store, told, seqs };
}

describe('staged changes', () => {
  it('are in the state at once and told once, at the publish', () => {
    const { store, told, seqs } = watched();
    store.stage((batch) => batch.apply(arrives(1)));
    expect(seqs()).toEqual([1]);
    store.stage((batch) => batch.apply(arrives(2)));
    expect([seqs(), store.getState().conversations.get('c1')?.unread]).toEqual([[1, 2], 2]);
    expect(told).not.toHaveBeenCalled();
    const state = store.getState();
    store.publish();
    expect(told).toHaveBeenCalledTimes(1);
    expect(store.getState()).toBe(state);
    store.publish();
    expect(told).toHaveBeenCalledTimes(1);
  });

  it('are told along with a dispatch that comes before the publish', () => {
    const { store, told, seqs } = watched();
    store.stage((batch) => batch.apply(arrives(1)));
    store.dispatch(arrives(2));
    expect(told).toHaveBeenCalledTimes(1);
    expect(seqs()).toEqual([1, 2]);
    store.publish();
    expect(told).toHaveBeenCalledTimes(1);
  });

  it('take in a dispatch made while they are applied, in its place', () => {
    const { store, told, seqs } = watched();
    store.stage((batch) => {
      batch.apply(arrives(1));
      store.dispatch(arrives(3));
      batch.apply(arrives(2));
    });
    expect(told).not.toHaveBeenCalled();
    expect(seqs()).toEqual([1, 2, 3]);
    store.publish();
    expect(told).toHaveBeenCalledTimes(1);
  });

  it('tell nobody when they change nothing', () => {
    const { store, told } = watched();
    const state = store.getState();
    store.stage((batch) => batch.apply({ type: 'TYPING_CLEAR', convId: 'c1' }));
    store.publish();
    expect(told).not.toHaveBeenCalled();
    expect(store.getState()).toBe(state);
  });
});
