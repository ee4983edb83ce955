// A routed stand-in for the messaging server's REST interface and a socket the test drives.

import { vi } from 'vitest';
import type { WsEvent, WsEventListener } from '../../events';
import type { SocketClient } from '../../socket';
import { createChatController, defaultChatDeps } from './controller';
import type { ChatDeps } from './runtime';

export interface Sent {
  method: string;
  path: string;
  query: string;
  token: string | null;
  body: unknown;
  /** The multipart parts of an upload. */
  form?: FormData;
}

type Reply = unknown | Response | Promise<unknown | Response>;
type Route = (sent: Sent) => Reply;

export function json(value: unknown, status = 200): Response {
  return new Response(JSON.stringify(value), { status, headers: { 'Content-Type': 'application/json' } });
}

export function failure(status: number, code = 'X', message = '失败'): Response {
  return json({ error: { code, message } }, status);
}

/** The lists of the first load, empty, for the tests that route only the ones they look at. */
const EMPTY_LISTS: Record<string, Route> = {
  'GET /api/friends': () => ({ friends: [] }),
  'GET /api/friends/requests': () => ({ incoming: [], outgoing: [] }),
  'GET /api/conversations': () => ({ conversations: [] }),
  'GET /api/friend-groups': () => ({ groups: [], assignments: {} }),
  'GET /api/conversation-groups': () => ({ groups: [], assignments: {} }),
  'GET /api/blocks': () => ({ users: [] }),
};

export function installFakeServer(routes: Record<string, Route> = {}) {
  const sent: Sent[] = [];
  const table: Record<string, Route> = { ...EMPTY_LISTS, ...routes };
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
      const url = new URL(String(input));
      const auth = (init.headers as Record<string, string> | undefined)?.Authorization;
      const request: Sent = {
        method: init.method ?? 'GET',
        path: url.pathname,
        query: url.search,
        token: auth ? auth.replace(/^Bearer /, '') : null,
        body: typeof init.body === 'string' ? JSON.parse(init.body) : undefined,
        ...(init.body instanceof FormData ? { form: init.body } : {}),
      };
      sent.push(request);
      const route = table[`${request.method} ${request.path}`];
      // Like the real fetch, an abort fails a request that has not answered yet.
      const reply = await new Promise<unknown>((resolve, reject) => {
        init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        Promise.resolve(route ? route(request) : {}).then(resolve, reject);
      });
      return reply instanceof Response ? reply : json(reply ?? {});
    }),
  );
  return {
    sent,
    route(key: string, handler: Route) {
      table[key] = handler;
    },
    count(key: string) {
      return sent.filter((request) => `${request.method} ${request.path}` === key).length;
    },
  };
}

export interface FakeSocket extends SocketClient {
  token: string;
  disposed: boolean;
  emit(event: WsEvent): void;
}

export function fakeDeps(now: () => number = () => Date.now()) {
  const sockets: FakeSocket[] = [];
  const frames = new Set<() => void>();
  const deps: ChatDeps = {
    createSocket(token) {
      const listeners = new Set<WsEventListener>();
      const socket: FakeSocket = {
        token,
        disposed: false,
        onEvent(listener) {
          listeners.add(listener);
          return () => listeners.delete(listener);
        },
        dispose() {
          socket.disposed = true;
        },
        emit(event) {
          for (const listener of [...listeners]) listener(event);
        },
      };
      sockets.push(socket);
      return socket;
    },
    refreshAllAvatars: vi.fn(),
    now,
    sendDeadline: { ...defaultChatDeps.sendDeadline },
    nextFrame(callback) {
      frames.add(callback);
      return () => frames.delete(callback);
    },
  };
  /** Runs the callbacks waiting for the next frame; answers how many there were. */
  const runFrame = () => {
    const waiting = [...frames];
    frames.clear();
    for (const callback of waiting) callback();
    return waiting.length;
  };
  return { deps, sockets, socket: () => sockets.at(-1)!, runFrame };
}

export function startController(token = 'tok-A') {
  const signOut = vi.fn();
  const fakes = fakeDeps();
  const controller = createChatController({ token, signOut }, fakes.deps);
  return { controller, signOut, ...fakes, store: controller.store, actions: controller.actions };
}
