import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UserRef } from '../../messaging/api/records';
import { deferred, discussionOf, fakeWorld, GUEST, HOST, settle, type FakePeerConnection, type FakeWorld } from './fakes.test-support';
import { DiscussionSession } from './session';

// The server announces a newcomer to the room before it answers the newcomer's join, so the
// live events of people who come and go can reach the user ahead of the user's own join reply,
// which names only the people inside when it was made.

type Step =
  | 'reply'
  | { joined: UserRef }
  | { left: string }
  | { offer: string }
  | { candidate: string };

interface Outcome {
  participants: string[];
  /** Peers with an open connection. */
  connected: string[];
  /** Peers whose offer was answered. */
  answered: string[];
}

function peerOf(world: FakeWorld, pc: FakePeerConnection): string {
  const call = vi.mocked(world.deps.logSelectedCandidatePair).mock.calls.find(([logged]) => logged === (pc as unknown));
  return String(call?.[1]).replace(/^mesh:/, '');
}

/** Joins a room of HOST with the reply held back, and plays the steps around it. */
async function play(steps: Step[]): Promise<Outcome> {
  const world = fakeWorld({ participants: [HOST] });
  const session = new DiscussionSession(world.deps);
  const reply = deferred<Awaited<ReturnType<typeof world.api.apiJoinDiscussion>>>();
  world.api.apiJoinDiscussion.mockImplementationOnce(() => reply.promise);
  const joining = session.join('d1');
  await settle();
  for (const step of steps) {
    if (step === 'reply') {
      reply.resolve({ discussion: discussionOf('d1'), participants: [HOST] });
      await joining;
    } else if ('joined' in step) {
      session.handleEvent({ type: 'discussion.member-joined', discussionId: 'd1', user: step.joined });
    } else if ('left' in step) {
      session.handleEvent({ type: 'discussion.member-left', discussionId: 'd1', userId: step.left });
    } else if ('offer' in step) {
      session.handleEvent({ type: 'discussion.signal', discussionId: 'd1', from: step.offer, data: { description: { type: 'offer', sdp: 'theirs' } } });
    } else {
      session.handleEvent({ type: 'discussion.signal', discussionId: 'd1', from: step.candidate, data: { candidate: { candidate: 'candidate:1', sdpMid: '0' } } });
    }
    await settle();
  }
  const answered = world.api.apiSendDiscussionSignal.mock.calls
    .filter(([, , data]) => (data as { description?: { type?: string } }).description?.type === 'answer')
    .map(([, to]) => to);
  return {
    participants: session.view().participants.map((person) => person.id),
    connected: world.connections.filter((pc) => !pc.closed).map((pc) => peerOf(world, pc)).sort(),
    answered: [...new Set(answered)].sort(),
  };
}

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  errors.mockRestore();
});

const C = GUEST.id;
const A = HOST.id;

describe('people who come and go while the join reply travels', () => {
  it.each<[string, Step[], Outcome]>([
    [
      'a newcomer after the reply, with its offer',
      ['reply', { joined: GUEST }, { offer: C }],
      { participants: [A, C], connected: [A, C], answered: [C] },
    ],
    [
      'a newcomer announced before the reply that does not name it',
      [{ joined: GUEST }, 'reply'],
      { participants: [A, C], connected: [A, C], answered: [] },
    ],
    [
      "a newcomer's offer and candidate before the reply",
      [{ joined: GUEST }, { offer: C }, { candidate: C }, 'reply'],
      { participants: [A, C], connected: [A, C], answered: [C] },
    ],
    [
      'a newcomer who left and came back before the reply',
      [{ joined: GUEST }, { left: C }, { joined: GUEST }, 'reply'],
      { participants: [A, C], connected: [A, C], answered: [] },
    ],
    [
      'a newcomer who left before the reply, then signals late',
      [{ joined: GUEST }, { left: C }, { offer: C }, 'reply'],
      { participants: [A], connected: [A], answered: [] },
    ],
    [
      'a newcomer who left after the reply, then signals late',
      ['reply', { joined: GUEST }, { left: C }, { offer: C }],
      { participants: [A], connected: [A], answered: [] },
    ],
    [
      'one the reply names, who left while it travelled',
      [{ offer: A }, { left: A }, 'reply'],
      { participants: [], connected: [], answered: [A] },
    ],
  ])('%s', async (_order, steps, outcome) => {
    expect(await play(steps)).toEqual(outcome);
    expect(errors).not.toHaveBeenCalled();
  });
});
