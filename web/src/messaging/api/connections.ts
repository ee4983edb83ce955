// The engine's HTTP connections to the messaging server, as far as a page can reach them.
//
// The engine keeps the connection of a finished request open to reuse it (HTTP/1.1
// keep-alive, at most ENGINE_CONNECTIONS_PER_SERVER per server). When the path of such a
// connection dies unnoticed (a Wi-Fi or VPN change, a NAT that forgot it, a sleep), the next
// request given that connection is written into it and waits for an answer that never comes,
// until the kernel gives up a quarter of an hour later: a send, its retry and the refresh after
// a reconnection all hang there while new connections would work. The engine has no deadline
// for it and never tests an idle connection, but it closes the connection of a request that is
// cancelled. So once the live socket finds the path dead, every request in flight is
// cancelled (it fails as a lost connection does), and as many probes as the engine keeps
// connections go out at once, so each idle connection is handed one: a probe answered
// leaves a connection that works, one unanswered after PROBE_MS is cancelled and takes its
// dead connection with it. Requests made meanwhile wait for a connection behind the probes.

export const ENGINE_CONNECTIONS_PER_SERVER = 6;
export const PROBE_MS = 3_000;
/** Cheap and simple (no preflight, no credentials): only its connection matters, not its answer. */
export const PROBE_PATH = '/api/me';

interface Tracked {
  controller: AbortController;
  startedAt: number;
}

const inFlight = new Set<Tracked>();
const failureListeners = new Set<(startedAt: number) => void>();

export interface TrackedRequest {
  signal: AbortSignal;
  /** When the request went out, on the local clock. */
  startedAt: number;
  /** The request has ended (its body read or given up). */
  done(): void;
  /** It failed for want of a network (not cancelled by its caller or by a drop): listeners learn of it. */
  failed(): void;
}

/** A request to the server from now on; `callerSignal` still aborts it. */
export function trackRequest(callerSignal?: AbortSignal): TrackedRequest {
  const tracked: Tracked = { controller: new AbortController(), startedAt: Date.now() };
  inFlight.add(tracked);
  const { signal } = tracked.controller;
  // The host's engine has no AbortSignal.any.
  const abort = () => tracked.controller.abort();
  if (callerSignal?.aborted) abort();
  else callerSignal?.addEventListener('abort', abort, { once: true });
  const end = () => {
    inFlight.delete(tracked);
    callerSignal?.removeEventListener('abort', abort);
  };
  return {
    signal,
    startedAt: tracked.startedAt,
    done: end,
    failed() {
      end();
      if (signal.aborted) return;
      for (const listener of [...failureListeners]) listener(tracked.startedAt);
    },
  };
}

/** Called with the start time of every request that fails for want of a network; returns the unsubscribe. */
export function onNetworkFailure(listener: (startedAt: number) => void): () => void {
  failureListeners.add(listener);
  return () => {
    failureListeners.delete(listener);
  };
}

/** Cancels every request in flight and clears the idle connections whose path died; resolves when done. */
export async function dropDeadConnections(baseUrl: string, fetchImpl: typeof fetch = (...args) => fetch(...args)): Promise<void> {
  for (const tracked of [...inFlight]) tracked.controller.abort();
  inFlight.clear();
  const probes = Array.from({ length: ENGINE_CONNECTIONS_PER_SERVER }, async () => {
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), PROBE_MS);
    try {
      const reply = await fetchImpl(baseUrl + PROBE_PATH, { signal: controller.signal, cache: 'no-store' });
      // Read to the end, so the engine may keep the connection for the next request.
      await reply.arrayBuffer();
    } catch {
      // Unanswered in time: cancelled, and its connection closed with it.
    } finally {
      clearTimeout(timer);
    }
  });
  await Promise.all(probes);
}
