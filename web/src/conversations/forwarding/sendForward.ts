// Sending a forward to every chosen target at once. Each request carries the key kept for its
// target and message, so a retry after a partial failure is recognised by the server as a
// repeat of what already arrived.

import type { ChatStoreValue } from '../../messaging/store';
import {
  forwardFailureText,
  keyNamesFor,
  type ForwardFailure,
  type ForwardSource,
  type ForwardTarget,
  type IdempotencyKeys,
} from './forwardRules';

export type ForwardActions = Pick<ChatStoreValue, 'forwardMessage' | 'mergeForwardMessages'>;

/** One target: the merged record, or each message in order; a failure stops the rest. */
export async function forwardToTarget(
  source: ForwardSource,
  targetId: string,
  keys: IdempotencyKeys,
  actions: ForwardActions,
): Promise<void> {
  const names = keyNamesFor(source, targetId);
  if (source.kind === 'merge') {
    await actions.mergeForwardMessages(targetId, source.convId, [...source.messageIds], keys.keyFor(names[0] ?? ''));
    return;
  }
  const messageIds = source.kind === 'single' ? [source.messageId] : source.messageIds;
  for (const [index, messageId] of messageIds.entries()) {
    await actions.forwardMessage(targetId, source.convId, messageId, keys.keyFor(names[index] ?? ''));
  }
}

/**
 * Every selected target at the same time; resolves, once all have settled, with the failed ones
 * in the order of the selection. A target whose conversation has left the list since it was
 * chosen is not sent to and fails like a refused one.
 */
export async function forwardToTargets(
  source: ForwardSource,
  selected: readonly ForwardTarget[],
  present: readonly ForwardTarget[],
  keys: IdempotencyKeys,
  actions: ForwardActions,
): Promise<ForwardFailure[]> {
  const current = new Map(present.map((target) => [target.id, target]));
  const outcomes = await Promise.allSettled(
    selected.map((target) =>
      current.has(target.id)
        ? forwardToTarget(source, target.id, keys, actions)
        : Promise.reject(new Error('the conversation has left the list')),
    ),
  );
  const failures: ForwardFailure[] = [];
  outcomes.forEach((outcome, index) => {
    const target = selected[index];
    if (outcome.status === 'rejected' && target) {
      const name = current.get(target.id)?.name ?? target.name;
      failures.push({ targetId: target.id, name, message: forwardFailureText(outcome.reason) });
    }
  });
  return failures;
}
