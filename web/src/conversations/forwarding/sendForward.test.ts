import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../messaging/api';
import { IdempotencyKeys, type ForwardSource, type ForwardTarget } from './forwardRules';
import { forwardToTargets, type ForwardActions } from './sendForward';

const target = (id: string, name: string): ForwardTarget => ({ id, name, isGroup: false, avatarColor: '#000', avatarUrl: null });
const A = target('c_a', '甲');
const B = target('c_b', '乙');
const C = target('c_c', '丙');
const ALL = [A, B, C];

function countingKeys() {
  let made = 0;
  return new IdempotencyKeys(() => `key${++made}`);
}

/** Actions that refuse the given target (from the given message on) and record every call. */
function actionsRefusing(targetId: string, fromMessageId?: string) {
  const calls: string[][] = [];
  const refused = (target: string, messageId: string) =>
    target === targetId && (fromMessageId === undefined || messageId >= fromMessageId);
  const actions: ForwardActions = {
    forwardMessage: vi.fn(async (target: string, source: string, messageId: string, clientId?: string) => {
      calls.push([target, source, messageId, clientId ?? '']);
      if (refused(target, messageId)) throw new ApiError(403, 'FORBIDDEN', '对方已将你拉黑');
    }),
    mergeForwardMessages: vi.fn(async (target: string, source: string, ids: string[], clientId?: string) => {
      calls.push([target, source, ids.join(','), clientId ?? '']);
      if (target === targetId) throw new Error('offline');
    }),
  };
  return { actions, calls };
}

describe('forwardToTargets', () => {
  it('one message to three targets: only the refusing one fails, and its retry reuses its key', async () => {
    const source: ForwardSource = { kind: 'single', convId: 'c_src', messageId: 'm1' };
    const keys = countingKeys();
    const { actions, calls } = actionsRefusing('c_b');
    expect(await forwardToTargets(source, [A, B, C], ALL, keys, actions)).toEqual([
      { targetId: 'c_b', name: '乙', message: '对方已将你拉黑' },
    ]);
    await forwardToTargets(source, [B], ALL, keys, actions);
    expect(calls).toEqual([
      ['c_a', 'c_src', 'm1', 'key1'],
      ['c_b', 'c_src', 'm1', 'key2'],
      ['c_c', 'c_src', 'm1', 'key3'],
      ['c_b', 'c_src', 'm1', 'key2'],
    ]);
  });

  it('one by one: a failure at the third message stops that target only; the retry sends all five with the same keys', async () => {
    const source: ForwardSource = { kind: 'each', convId: 'c_src', messageIds: ['m1', 'm2', 'm3', 'm4', 'm5'] };
    const keys = countingKeys();
    const { actions, calls } = actionsRefusing('c_a', 'm3');
    const failures = await forwardToTargets(source, [A, B], ALL, keys, actions);
    expect(failures.map((failure) => failure.targetId)).toEqual(['c_a']);
    const sentTo = (log: string[][], id: string) => log.filter((call) => call[0] === id).map((call) => [call[2], call[3]]);
    const firstKeys = new Map(sentTo(calls, 'c_a').map(([messageId, key]) => [messageId, key]));
    expect([...firstKeys.keys()]).toEqual(['m1', 'm2', 'm3']);
    expect(sentTo(calls, 'c_b').map(([messageId]) => messageId)).toEqual(['m1', 'm2', 'm3', 'm4', 'm5']);

    const { actions: healthy, calls: retried } = actionsRefusing('none');
    expect(await forwardToTargets(source, [A], ALL, keys, healthy)).toEqual([]);
    const retryKeys = sentTo(retried, 'c_a');
    expect(retryKeys.map(([messageId]) => messageId)).toEqual(['m1', 'm2', 'm3', 'm4', 'm5']);
    expect(retryKeys.slice(0, 3).map(([messageId, key]) => key === firstKeys.get(messageId ?? ''))).toEqual([true, true, true]);
    const allKeys = new Set([...calls, ...retried].map((call) => `${call[0]}:${call[3]}`));
    expect(new Set(retryKeys.map(([, key]) => key)).size).toBe(5);
    expect(allKeys.size).toBe(10);
  });

  it('merge: one request per target with the message ids in order and the target\'s merge key', async () => {
    const source: ForwardSource = { kind: 'merge', convId: 'c_src', messageIds: ['m2', 'm7'] };
    const keys = countingKeys();
    const { actions, calls } = actionsRefusing('c_c');
    const failures = await forwardToTargets(source, [A, C], ALL, keys, actions);
    expect(failures).toEqual([{ targetId: 'c_c', name: '丙', message: '发送失败，请稍后重试' }]);
    expect(calls).toEqual([
      ['c_a', 'c_src', 'm2,m7', 'key1'],
      ['c_c', 'c_src', 'm2,m7', 'key2'],
    ]);
    expect(actions.forwardMessage).not.toHaveBeenCalled();
  });

  it('a chosen target that has left the list fails with the fixed text and gets no request', async () => {
    const source: ForwardSource = { kind: 'each', convId: 'c_src', messageIds: ['m1', 'm2'] };
    const { actions, calls } = actionsRefusing('none');
    const failures = await forwardToTargets(source, [B, A, C], [A, C], countingKeys(), actions);
    expect(failures).toEqual([{ targetId: 'c_b', name: '乙', message: '发送失败，请稍后重试' }]);
    expect(calls.map((call) => call[0])).toEqual(['c_a', 'c_c', 'c_a', 'c_c']);
    expect(await forwardToTargets(source, [B, A], [C], countingKeys(), actions)).toEqual([
      { targetId: 'c_b', name: '乙', message: '发送失败，请稍后重试' },
      { targetId: 'c_a', name: '甲', message: '发送失败，请稍后重试' },
    ]);
    expect(calls).toHaveLength(4);
  });
});
