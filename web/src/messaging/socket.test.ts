import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MESSAGING_BASE_URL } from './api/baseUrl';
import type { WsEvent } from './events';
import {
  PING_INTERVAL_MS,
  RECONNECT_MAX_MS,
  RECONNECT_MIN_MS,
  STABLE_AFTER_MS,
  createSocket,
  socketAddress,
  type PageChange,
  type SocketClient,
  type SocketEnv,
} from './socket';
import { HIDDEN_LONG_MS, WAKE_CHECK_MS } from './socketHealth';

// A WebSocket that the test drives: open, receive, drop; close() by the client only starts closing.
class FakeWebSocket {
  static instances: FakeWebSocket[] = [];
  static failNext = false;
  readyState = 0;
  readonly sent: string[] = [];
  closeCalls = 0;
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onclose: ((event: CloseEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;

  constructor(readonly url: string) {
    if (FakeWebSocket.failNext) {
      FakeWebSocket.failNext = false;
      throw new SyntaxError('bad address');
    }
    FakeWebSocket.instances.push(this);
  }

  send(data: string): void {
    if (this.readyState !== 1) throw new Error('InvalidStateError');
    this.sent.push(data);
  }

  close(): void {
    this.closeCalls += 1;
    if (this.readyState < 2) this.readyState = 2;
  }

  open(): void {
    this.readyState = 1;
    this.onopen?.(new Event('open'));
  }

  receive(data: unknown): void {
    this.onmessage?.({ data } as MessageEvent);
  }

  drop(code = 1006): void {
    this.readyState = 3;
    this.onerror?.(new Event('error'));
    this.onclose?.({ code } as CloseEvent);
  }
}

function latest(): FakeWebSocket {
  const socket = FakeWebSocket.instances.at(-1);
  if (!socket) throw new Error('no socket was opened');
  return socket;
}

let client: SocketClient | null = null;
let events: WsEvent[];

function start(token = 'tok', env?: SocketEnv): SocketClient {
  client = createSocket(token, env);
  client.onEvent((event) => events.push(event));
  return client;
}

const types = () => events.map((e) => e.type);

beforeEach(() => {
  vi.useFakeTimers();
  FakeWebSocket.instances = [];
  FakeWebSocket.failNext = false;
  vi.stubGlobal('WebSocket', FakeWebSocket);
  events = [];
});

afterEach(() => {
  client?.dispose();
  client = null;
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('socket address', () => {
  it.each([
    ['https://im.example', 'tok', 'wss://im.example/ws?token=tok'],
    ['http://127.0.0.1:3020', 'tok', 'ws://127.0.0.1:3020/ws?token=tok'],
    ['https://im.example', 'a b/c+d=&?#', 'wss://im.example/ws?token=a%20b%2Fc%2Bd%3D%26%3F%23'],
  ])('%s with token %j -> %s', (base, token, address) => {
    expect(socketAddress(token, base)).toBe(address);
  });

  it('connects at once to the configured server', () => {
    start('t/1');
    expect(FakeWebSocket.instances).toHaveLength(1);
    expect(latest().url).toBe(`${MESSAGING_BASE_URL.replace(/^http/, 'ws')}/ws?token=t%2F1`);
  });
});

describe('events', () => {
  it('emits connection true and then reconnected on every open, and connection false on every close', () => {
    start();
    latest().open();
    latest().drop();
    vi.advanceTimersByTime(RECONNECT_MIN_MS);
    latest().open();
    expect(events).toEqual([
      { type: 'connection', online: true },
      { type: 'reconnected' },
      { type: 'connection', online: false },
      { type: 'connection', online: true },
      { type: 'reconnected' },
    ]);
  });

  it('passes server events of any type on unchanged', () => {
    start();
    latest().open();
    events = [];
    latest().receive('{"type":"presence","userId":"u1","online":true}');
    latest().receive('{"type":"some.future-event","x":[1]}');
    expect(events).toEqual([
      { type: 'presence', userId: 'u1', online: true },
      { type: 'some.future-event', x: [1] },
    ]);
  });

  it.each([
    ['text that is not JSON', 'hello'],
    ['a JSON array', '[{"type":"presence"}]'],
    ['JSON null', 'null'],
    ['a JSON text', '"presence"'],
    ['a number', '42'],
    ['a numeric type', '{"type":5}'],
    ['an object without type', '{"userId":"u1"}'],
    ['a binary frame', new ArrayBuffer(4)],
    ['a known event with a member of the wrong type', '{"type":"presence","userId":"u1","online":"yes"}'],
    ['a known event whose id names an inherited member', '{"type":"conversation.removed","conversationId":"__proto__"}'],
  ])('drops %s and stays open', (_label, data) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    start();
    latest().open();
    events = [];
    latest().receive(data);
    latest().receive('{"type":"typing","conversationId":"c1","userId":"u2"}');
    expect(types()).toEqual(['typing']);
    expect(latest().closeCalls).toBe(0);
  });

  it('calls listeners in subscription order over the set as it was when the event came', () => {
    const socket = start();
    const calls: string[] = [];
    const late = () => calls.push('late');
    let unsubscribeSecond = () => {};
    socket.onEvent(() => {
      calls.push('first');
      unsubscribeSecond();
      socket.onEvent(late);
    });
    unsubscribeSecond = socket.onEvent(() => calls.push('second'));
    latest().open();
    // On connection: first, second (removed during it, still served); reconnected: first, late.
    expect(calls).toEqual(['first', 'second', 'first', 'late']);
  });

  it('keeps serving the other listeners and reconnecting when one listener throws', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const socket = createSocket('tok');
    client = socket;
    socket.onEvent(() => {
      throw new Error('listener bug');
    });
    socket.onEvent((event) => events.push(event));
    latest().drop();
    expect(types()).toEqual(['connection']);
    vi.advanceTimersByTime(RECONNECT_MIN_MS);
    expect(FakeWebSocket.instances).toHaveLength(2);
  });
});

describe('ping', () => {
  const PING = '{"type":"ping"}';

  it('sends the ping every interval while open, and nothing before the open', () => {
    start();
    vi.advanceTimersByTime(PING_INTERVAL_MS * 2);
    expect(latest().sent).toEqual([]);
    latest().open();
    vi.advanceTimersByTime(PING_INTERVAL_MS - 1);
    expect(latest().sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(latest().sent).toEqual([PING]);
    vi.advanceTimersByTime(PING_INTERVAL_MS * 2);
    expect(latest().sent).toEqual([PING, PING, PING]);
  });

  it('treats an answer to the ping as an event like any other', () => {
    start();
    latest().open();
    vi.advanceTimersByTime(PING_INTERVAL_MS);
    latest().receive('{"type":"pong"}');
    expect(types().at(-1)).toBe('pong');
  });

  it('sends nothing when a tick finds the socket closing', () => {
    start();
    const socket = latest();
    socket.open();
    socket.readyState = 2;
    expect(() => vi.advanceTimersByTime(PING_INTERVAL_MS)).not.toThrow();
    expect(socket.sent).toEqual([]);
  });

  it('stops pinging once the socket has closed', () => {
    start();
    const first = latest();
    first.open();
    first.drop();
    vi.advanceTimersByTime(PING_INTERVAL_MS * 3);
    expect(first.sent).toEqual([]);
    // One reconnection only, still not open: it gets no ping either.
    expect(latest().sent).toEqual([]);
  });
});

describe('reconnection', () => {
  /** Drops the current socket and measures how long the client waits before the next one. */
  function waitAfterDrop(openFor?: number): number {
    const count = FakeWebSocket.instances.length;
    if (openFor !== undefined) {
      latest().open();
      vi.advanceTimersByTime(openFor);
    }
    latest().drop();
    let waited = 0;
    while (FakeWebSocket.instances.length === count) {
      vi.advanceTimersByTime(1);
      waited += 1;
      if (waited > RECONNECT_MAX_MS * 2) throw new Error('no reconnection');
    }
    return waited;
  }

  it('waits 1, 2, 4, 8, 16, 30, 30 seconds when the server keeps refusing', () => {
    start();
    const waits = Array.from({ length: 7 }, () => waitAfterDrop());
    expect(waits).toEqual([1000, 2000, 4000, 8000, 16000, 30000, 30000]);
    expect(types().every((t) => t === 'connection')).toBe(true);
    expect(events).toHaveLength(7);
  });

  it('keeps growing the delay for connections that drop within 5 seconds', () => {
    start();
    const waits = [waitAfterDrop(0), waitAfterDrop(STABLE_AFTER_MS - 1), waitAfterDrop(10)];
    expect(waits).toEqual([1000, 2000, 4000]);
  });

  it('returns to 1 second after a connection stayed open 5 seconds', () => {
    start();
    expect([waitAfterDrop(), waitAfterDrop(), waitAfterDrop(), waitAfterDrop()]).toEqual([1000, 2000, 4000, 8000]);
    expect(waitAfterDrop(STABLE_AFTER_MS)).toBe(1000);
    expect(waitAfterDrop()).toBe(2000);
  });

  it('stops for good on the session-expired close 4001', () => {
    start();
    latest().open();
    events = [];
    latest().drop(4001);
    expect(events).toEqual([{ type: 'connection', online: false }, { type: 'auth-expired' }]);
    vi.advanceTimersByTime(RECONNECT_MAX_MS * 10);
    expect(FakeWebSocket.instances).toHaveLength(1);
  });

  it('treats an address the browser refuses like a connection that closed at once', () => {
    FakeWebSocket.failNext = true;
    start();
    expect(FakeWebSocket.instances).toHaveLength(0);
    vi.advanceTimersByTime(RECONNECT_MIN_MS);
    expect(FakeWebSocket.instances).toHaveLength(1);
  });
});

describe('dispose', () => {
  it('closes the socket, then emits and schedules nothing, not even for a 4001', () => {
    const socket = start();
    const ws = latest();
    ws.open();
    events = [];
    socket.dispose();
    expect(ws.closeCalls).toBe(1);
    ws.drop(4001);
    vi.advanceTimersByTime(RECONNECT_MAX_MS * 10);
    expect(events).toEqual([]);
    expect(ws.sent).toEqual([]);
    expect(FakeWebSocket.instances).toHaveLength(1);
  });

  it('cancels a waiting reconnection', () => {
    const socket = start();
    latest().drop();
    socket.dispose();
    vi.advanceTimersByTime(RECONNECT_MAX_MS * 10);
    expect(FakeWebSocket.instances).toHaveLength(1);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('ignores a late open of the socket it closed', () => {
    const socket = start();
    const ws = latest();
    socket.dispose();
    ws.open();
    vi.advanceTimersByTime(PING_INTERVAL_MS * 2);
    expect(ws.sent).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('an unsubscribed listener gets nothing more', () => {
    const socket = start();
    const seen: string[] = [];
    const unsubscribe = socket.onEvent((event) => seen.push(event.type));
    latest().open();
    unsubscribe();
    latest().receive('{"type":"typing","conversationId":"c1","userId":"u2"}');
    expect(seen).toEqual(['connection', 'reconnected']);
  });
});

/** The page as the socket sees it, driven by the test: visibility, network events, REST failures. */
function fakeEnv() {
  let onPage: ((change: PageChange) => void) | null = null;
  let onFailure: ((startedAt: number) => void) | null = null;
  const env = {
    hidden: false,
    lost: 0,
    now: () => Date.now(),
    isHidden: () => env.hidden,
    watchPage(listener: (change: PageChange) => void) {
      onPage = listener;
      return () => {
        onPage = null;
      };
    },
    onRequestFailed(listener: (startedAt: number) => void) {
      onFailure = listener;
      return () => {
        onFailure = null;
      };
    },
    pathLost() {
      env.lost += 1;
    },
    page: (change: PageChange) => onPage?.(change),
    requestFailed: (startedAt: number) => onFailure?.(startedAt),
    watching: () => onPage !== null || onFailure !== null,
  };
  return env;
}

type Env = ReturnType<typeof fakeEnv>;

const PONG = '{"type":"pong"}';

/** The page does not run for this long: the clock moves on, no timer fires meanwhile. */
function sleepFor(ms: number): void {
  vi.setSystemTime(Date.now() + ms);
}

describe('a socket whose path died', () => {
  it.each<[string, (env: Env) => void]>([
    [
      'the computer slept: the wake check came far later than due',
      () => {
        sleepFor(90_000);
        vi.advanceTimersByTime(WAKE_CHECK_MS);
      },
    ],
    [
      'the page became visible after being hidden long',
      (env) => {
        env.page('hidden');
        vi.advanceTimersByTime(HIDDEN_LONG_MS);
        env.page('visible');
      },
    ],
    [
      'the engine went offline and online again',
      (env) => {
        env.page('offline');
        env.page('online');
      },
    ],
    ['a REST request found no network, nothing heard on the socket since it went out', (env) => env.requestFailed(Date.now())],
    [
      'a server that answered a ping left the next one unanswered until the one after was due',
      () => {
        vi.advanceTimersByTime(PING_INTERVAL_MS);
        latest().receive(PONG);
        events = [];
        vi.advanceTimersByTime(PING_INTERVAL_MS * 2);
      },
    ],
  ])('is given up and opened anew when %s', (_label, happen) => {
    const env = fakeEnv();
    start('tok', env);
    const old = latest();
    old.open();
    events = [];
    happen(env);
    expect(env.lost).toBe(1);
    expect(old.closeCalls).toBe(1);
    expect(events).toEqual([{ type: 'connection', online: false }]);
    // The old socket's late frames and close count for nothing.
    old.receive('{"type":"typing","conversationId":"c1","userId":"u2"}');
    old.drop();
    expect(events).toHaveLength(1);
    vi.advanceTimersByTime(RECONNECT_MIN_MS);
    expect(FakeWebSocket.instances).toHaveLength(2);
    latest().open();
    expect(types()).toEqual(['connection', 'connection', 'reconnected']);
  });

  it.each<[string, (env: Env) => void]>([
    [
      'the page was hidden a short while',
      (env) => {
        env.page('hidden');
        vi.advanceTimersByTime(HIDDEN_LONG_MS - 1);
        env.page('visible');
      },
    ],
    ['the engine says online without offline before it', (env) => env.page('online')],
    [
      'a REST request found no network, but the socket heard the server after it went out',
      (env) => {
        const startedAt = Date.now();
        vi.advanceTimersByTime(10);
        latest().receive('{"type":"typing","conversationId":"c1","userId":"u2"}');
        env.requestFailed(startedAt);
      },
    ],
    [
      'a hidden page whose timers the engine held back a minute',
      (env) => {
        env.hidden = true;
        sleepFor(60_000);
        vi.advanceTimersByTime(WAKE_CHECK_MS);
      },
    ],
    ['a server that never answers pings sent ten', () => vi.advanceTimersByTime(PING_INTERVAL_MS * 10)],
    [
      'a server that answers every ping, late',
      () => {
        for (let n = 0; n < 5; n += 1) {
          vi.advanceTimersByTime(PING_INTERVAL_MS - 1);
          latest().receive(PONG);
          vi.advanceTimersByTime(1);
        }
      },
    ],
  ])('stays open when %s', (_label, happen) => {
    const env = fakeEnv();
    start('tok', env);
    latest().open();
    happen(env);
    expect(env.lost).toBe(0);
    expect(latest().closeCalls).toBe(0);
    expect(FakeWebSocket.instances).toHaveLength(1);
    // Nothing but pings went out.
    expect(new Set(latest().sent)).toEqual(new Set(latest().sent.length > 0 ? ['{"type":"ping"}'] : []));
  });

  it('while no socket is open, takes only a sleep, which drops the dead connections before the next open', () => {
    const env = fakeEnv();
    const socket = start('tok', env);
    env.page('offline');
    env.page('online');
    env.requestFailed(Date.now());
    expect(env.lost).toBe(0);
    sleepFor(90_000);
    vi.advanceTimersByTime(WAKE_CHECK_MS);
    expect(env.lost).toBe(1);
    expect(FakeWebSocket.instances).toHaveLength(1);
    socket.dispose();
    expect(env.watching()).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('an offline seen by an earlier socket does not count for the next one', () => {
    const env = fakeEnv();
    start('tok', env);
    latest().open();
    env.page('offline');
    latest().drop();
    vi.advanceTimersByTime(RECONNECT_MIN_MS);
    latest().open();
    env.page('online');
    expect(env.lost).toBe(0);
  });
});
