import { describe, expect, it, vi } from 'vitest';
import type { Message, SendMessageBody } from '../../api';
import type { Sent } from './fakes.test-support';
import { failure } from './fakes.test-support';
import { file, flush, SEND, serverCopy, signedInSender, UPLOAD, useSendingFakes } from './sendingFakes.test-support';

useSendingFakes();

const REPLY_MS = 1_000;
const BYTES_PER_SECOND = 1_000;

/** A sender whose sends (or uploads) wait until the test answers them, with a short deadline. */
async function heldSender(route: string = SEND) {
  const s = await signedInSender();
  s.deps.sendDeadline = { replyMs: REPLY_MS, uploadBytesPerSecond: BYTES_PER_SECOND };
  const waiting: Array<{ sent: Sent; answer: (reply: unknown) => void }> = [];
  s.fake.route(route, (sent) => new Promise((answer) => waiting.push({ sent, answer })));
  return { ...s, waiting };
}

/** A text whose send went unanswered past its deadline. */
async function failedByDeadline() {
  const s = await heldSender();
  s.actions.sendMessage('c1', '在吗');
  await flush();
  await vi.advanceTimersByTimeAsync(REPLY_MS);
  return s;
}

const states = (messages: Message[]) => messages.map((m) => ({ id: m.id, pending: m.pending === true, failed: m.failed === true }));

describe('a send that is never answered', () => {
  it('shows as failed at its deadline as a lost connection, and a late reply still confirms one copy', async () => {
    const s = await heldSender();
    s.actions.sendMessage('c1', '在吗');
    await flush();
    const [copy] = s.mine();
    await vi.advanceTimersByTimeAsync(REPLY_MS - 1);
    expect(states(s.mine())).toEqual([{ id: copy!.id, pending: true, failed: false }]);

    await vi.advanceTimersByTimeAsync(1);
    expect(states(s.mine())).toEqual([{ id: copy!.id, pending: false, failed: true }]);
    expect(s.errors.map(([convId, error]) => [convId, (error as { status: number }).status, (error as { code: string }).code])).toEqual([
      ['c1', 0, 'NETWORK_ERROR'],
    ]);

    s.waiting[0]!.answer({ message: serverCopy(s.waiting[0]!.sent.body as SendMessageBody, 1) });
    await flush();
    expect(states(s.mine())).toEqual([{ id: 's1', pending: false, failed: false }]);
    expect(s.mine()[0]!.clientId).toBe(copy!.clientId);
    expect(s.errors).toHaveLength(1);
  });

  it('is retried with the same client id, and the late replies of both attempts leave one sent copy', async () => {
    const s = await failedByDeadline();
    const [copy] = s.mine();
    s.actions.retryMessage('c1', copy!.id);
    await flush();
    expect(states(s.mine())).toEqual([{ id: copy!.id, pending: true, failed: false }]);
    expect(s.bodies()).toEqual([
      { text: '在吗', clientId: copy!.clientId },
      { text: '在吗', clientId: copy!.clientId },
    ]);

    // The first attempt's late failure does not fail the retry that is still waiting.
    s.waiting[0]!.answer(failure(502));
    await flush();
    expect(states(s.mine())).toEqual([{ id: copy!.id, pending: true, failed: false }]);

    // The server knows the client id, so both attempts answer with the same message.
    const server = serverCopy(s.waiting[1]!.sent.body as SendMessageBody, 1);
    s.waiting[1]!.answer({ message: server });
    await flush();
    await vi.advanceTimersByTimeAsync(REPLY_MS);
    expect(states(s.mine())).toEqual([{ id: 's1', pending: false, failed: false }]);
    expect(s.errors).toHaveLength(1);
  });

  it('counts the retry’s own deadline, and a reply after both deadlines still confirms', async () => {
    const s = await failedByDeadline();
    s.actions.retryMessage('c1', s.mine()[0]!.id);
    await vi.advanceTimersByTimeAsync(REPLY_MS);
    expect(states(s.mine())).toEqual([{ id: s.mine()[0]!.id, pending: false, failed: true }]);

    s.waiting[0]!.answer({ message: serverCopy(s.waiting[0]!.sent.body as SendMessageBody, 1) });
    await flush();
    expect(states(s.mine())).toEqual([{ id: 's1', pending: false, failed: false }]);
  });

  it('gives an upload the time its bytes take at the slowest rate counted as progress', async () => {
    const s = await heldSender(UPLOAD);
    const bytes = 5_000;
    s.actions.sendFileMessage('c1', file('big.zip', 'application/zip', bytes));
    await flush();
    const uploadMs = (bytes * 1000) / BYTES_PER_SECOND;
    await vi.advanceTimersByTimeAsync(REPLY_MS + uploadMs - 1);
    expect(s.mine()[0]!.pending).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.mine()[0]!.failed).toBe(true);

    // The upload finishes late; the message goes out and is confirmed.
    s.waiting[0]!.answer({ upload: { id: 'up-late' } });
    await flush();
    expect(s.bodies()).toEqual([{ type: 'file', uploadId: 'up-late', clientId: s.mine()[0]!.clientId }]);
    expect(states(s.mine())).toEqual([{ id: 's1', pending: false, failed: false }]);
  });

  it('is not failed by its deadline once the reply has come', async () => {
    const s = await signedInSender();
    s.deps.sendDeadline = { replyMs: REPLY_MS, uploadBytesPerSecond: BYTES_PER_SECOND };
    s.actions.sendMessage('c1', '在吗');
    await flush();
    await vi.advanceTimersByTimeAsync(REPLY_MS * 5);
    expect(states(s.mine())).toEqual([{ id: 's1', pending: false, failed: false }]);
    expect(s.errors).toEqual([]);
  });
});

describe('a retry while the first attempt is still unanswered', () => {
  type Step = { answer: 0 | 1; ok: boolean } | 'deadline';
  const first = (ok: boolean): Step => ({ answer: 0, ok });
  const retry = (ok: boolean): Step => ({ answer: 1, ok });

  // Only the newest attempt fails the message, and only while its copy is still pending: a
  // late success of either attempt ends the sending for good.
  it.each<[string, Step[], { id: string; pending: boolean; failed: boolean }, number]>([
    ['the first succeeds late, then the retry fails', [first(true), retry(false)], { id: 's1', pending: false, failed: false }, 1],
    ['the first succeeds late, then the retry’s deadline passes', [first(true), 'deadline'], { id: 's1', pending: false, failed: false }, 1],
    ['the first fails late, then the retry succeeds', [first(false), retry(true)], { id: 's1', pending: false, failed: false }, 1],
    ['the retry fails, then the first fails late', [retry(false), first(false)], { id: 'copy', pending: false, failed: true }, 2],
    ['the first fails late, then the retry fails', [first(false), retry(false)], { id: 'copy', pending: false, failed: true }, 2],
  ])('%s', async (_case, steps, expected, errors) => {
    const s = await failedByDeadline();
    const [copy] = s.mine();
    s.actions.retryMessage('c1', copy!.id);
    await flush();
    for (const step of steps) {
      if (step === 'deadline') {
        await vi.advanceTimersByTimeAsync(REPLY_MS);
        continue;
      }
      const { sent, answer } = s.waiting[step.answer]!;
      answer(step.ok ? { message: serverCopy(sent.body as SendMessageBody, 1) } : failure(502));
      await flush();
    }
    expect(states(s.mine())).toEqual([{ ...expected, id: expected.id === 'copy' ? copy!.id : expected.id }]);
    expect(s.errors).toHaveLength(errors);
  });
});
