import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  CONNECT_DEADLINE_MS,
  deferred,
  FALLBACK_SERVERS,
  fakeWorld,
  GUEST,
  HOST,
  RELAY_SERVERS,
  settle,
  type FakePeerConnection,
  type FakeWorld,
} from './fakes.test-support';
import { DiscussionSession } from './session';

async function joined(world: FakeWorld): Promise<DiscussionSession> {
  const session = new DiscussionSession(world.deps);
  await session.join('d1');
  return session;
}

/** The room with one member, whose connection is the only one. */
async function withHost() {
  const world = fakeWorld({ participants: [HOST] });
  const session = await joined(world);
  const pc = world.connections[0] as FakePeerConnection;
  const unconnected = () => [...(session.view().unconnectedPeers ?? [])];
  const advance = async (ms: number) => {
    vi.advanceTimersByTime(ms);
    await settle();
  };
  return { world, session, pc, unconnected, advance };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('a member whose connection does not come up', () => {
  it.each<[string, (pc: FakePeerConnection) => void, { refreshes: number; restarts: number; shown: boolean }]>([
    ['never connects', () => {}, { refreshes: 1, restarts: 1, shown: true }],
    ['stays connecting', (pc) => pc.setConnectionState('connecting'), { refreshes: 1, restarts: 1, shown: true }],
    ['connects in time', (pc) => pc.setConnectionState('connected'), { refreshes: 0, restarts: 0, shown: false }],
  ])('that %s', async (_name, act, expected) => {
    const { world, pc, unconnected, advance } = await withHost();
    act(pc);
    await advance(CONNECT_DEADLINE_MS - 1);
    expect([world.refreshIceServers.mock.calls.length, unconnected()]).toEqual([0, []]);
    await advance(1);
    expect([world.refreshIceServers.mock.calls.length, pc.restarts]).toEqual([expected.refreshes, expected.restarts]);
    if (expected.refreshes > 0) expect(pc.config.iceServers).toEqual(RELAY_SERVERS);
    await advance(CONNECT_DEADLINE_MS - 1);
    expect(unconnected()).toEqual([]);
    await advance(1);
    expect(unconnected()).toEqual(expected.shown ? [HOST.id] : []);
    // Retried once only.
    expect(world.refreshIceServers).toHaveBeenCalledTimes(expected.refreshes);
  });

  it('that connects after the retry shows no notice', async () => {
    const { world, pc, unconnected, advance } = await withHost();
    await advance(CONNECT_DEADLINE_MS);
    expect(world.refreshIceServers).toHaveBeenCalledTimes(1);
    pc.setConnectionState('connected');
    await advance(CONNECT_DEADLINE_MS * 2);
    expect(unconnected()).toEqual([]);
  });

  it('that connects after the notice loses the notice', async () => {
    const { pc, unconnected, advance } = await withHost();
    await advance(CONNECT_DEADLINE_MS * 2);
    expect(unconnected()).toEqual([HOST.id]);
    pc.setConnectionState('connected');
    expect(unconnected()).toEqual([]);
  });

  it('that fails before the deadline is retried at once, with one ICE restart', async () => {
    const { world, pc, advance } = await withHost();
    pc.setConnectionState('failed');
    await settle();
    expect(world.refreshIceServers).toHaveBeenCalledTimes(1);
    expect([pc.config.iceServers, pc.restarts]).toEqual([RELAY_SERVERS, 1]);
    await advance(CONNECT_DEADLINE_MS);
    expect(world.refreshIceServers).toHaveBeenCalledTimes(1);
  });

  it('restarts with the servers it has when the retry brings none new', async () => {
    const world = fakeWorld({ participants: [HOST] });
    world.refreshIceServers.mockImplementation(async () => FALLBACK_SERVERS);
    await joined(world);
    const pc = world.connections[0] as FakePeerConnection;
    vi.advanceTimersByTime(CONNECT_DEADLINE_MS);
    await settle();
    expect([pc.config.iceServers, pc.restarts]).toEqual([FALLBACK_SERVERS, 1]);
  });

  it('that was up and then fails restarts ICE as before, without a refresh or a notice', async () => {
    const { world, pc, unconnected, advance } = await withHost();
    pc.setConnectionState('connected');
    pc.setConnectionState('failed');
    expect(pc.restarts).toBe(1);
    await advance(CONNECT_DEADLINE_MS * 2);
    expect([world.refreshIceServers.mock.calls.length, unconnected()]).toEqual([0, []]);
  });

  it.each<[string, (session: DiscussionSession) => void | Promise<void>]>([
    ['leaves the room', (session) => session.handleEvent({ type: 'discussion.member-left', discussionId: 'd1', userId: HOST.id })],
    ['is left by the user', (session) => session.leave()],
  ])('is forgotten when the member %s', async (_name, go) => {
    const { world, session, unconnected, advance } = await withHost();
    await advance(CONNECT_DEADLINE_MS * 2);
    expect(unconnected()).toEqual([HOST.id]);
    await go(session);
    expect(unconnected()).toEqual([]);

    const fresh = await withHost();
    await go(fresh.session);
    await fresh.advance(CONNECT_DEADLINE_MS * 2);
    expect([fresh.world.refreshIceServers.mock.calls.length, fresh.unconnected()]).toEqual([0, []]);
    expect(world.refreshIceServers).toHaveBeenCalledTimes(1);
  });
});

describe('relay credentials of a room', () => {
  it('builds the first connections with the renewed servers the join waited for', async () => {
    const world = fakeWorld({ participants: [HOST, GUEST] });
    const fresh = deferred<RTCIceServer[]>();
    world.iceServersFresh.mockReturnValueOnce(fresh.promise);
    const session = new DiscussionSession(world.deps);
    const joining = session.join('d1');
    await settle();
    expect(world.api.apiJoinDiscussion).toHaveBeenCalled();
    expect(world.connections).toHaveLength(0);
    fresh.resolve(RELAY_SERVERS);
    await joining;
    expect(world.connections.map((pc) => pc.config.iceServers)).toEqual([RELAY_SERVERS, RELAY_SERVERS]);
    expect(world.iceServersFresh).toHaveBeenCalledTimes(1);
  });

  it('a join overtaken while it waits builds nothing', async () => {
    const world = fakeWorld({ participants: [HOST] });
    const fresh = deferred<RTCIceServer[]>();
    world.iceServersFresh.mockReturnValueOnce(fresh.promise);
    const session = new DiscussionSession(world.deps);
    const joining = session.join('d1');
    await settle();
    await session.leave();
    fresh.resolve(RELAY_SERVERS);
    await joining;
    expect(world.connections).toHaveLength(0);
    expect(session.view().room).toBeNull();
  });

  it('gives renewed servers to a connection built with the fallback, until it is up', async () => {
    const { world, pc } = await withHost();
    expect(pc.config.iceServers).toEqual(FALLBACK_SERVERS);
    world.renewServers();
    expect([pc.config.iceServers, pc.restarts]).toEqual([RELAY_SERVERS, 1]);
    world.renewServers();
    expect(pc.restarts).toBe(1);
    pc.setConnectionState('connected');
    world.renewServers([{ urls: ['turn:other.test:3478'], username: 'v', credential: 'd' }]);
    expect([pc.config.iceServers, pc.restarts]).toEqual([RELAY_SERVERS, 1]);
  });

  it('a member who joins later is built with the cached servers and takes renewed ones', async () => {
    const { world, session } = await withHost();
    session.handleEvent({ type: 'discussion.member-joined', discussionId: 'd1', user: GUEST });
    const guest = world.connections[1] as FakePeerConnection;
    expect(guest.config.iceServers).toEqual(FALLBACK_SERVERS);
    world.renewServers();
    expect([guest.config.iceServers, guest.restarts]).toEqual([RELAY_SERVERS, 1]);
  });
});
