// When an open socket is taken to be dead. A socket whose path died (the computer slept, the
// network changed, a NAT forgot the connection) looks open for as long as the kernel keeps
// retrying, a quarter of an hour, so the client decides from what the page can see: that it
// did not run for a while, that the engine went offline and back, that a request found no
// network, or that a server which answers pings stopped answering. None of it asks the server
// for anything beyond the ping the socket sends anyway.

/** How often the page checks that its timers ran on time; a local timer, nothing is sent. */
export const WAKE_CHECK_MS = 5_000;
/** A check this much later than due means the page did not run meanwhile: the computer slept. */
export const SLEEP_LATENESS_MS = 15_000;
/** The engine may hold a hidden page's timers back to one run a minute. */
export const HIDDEN_SLEEP_LATENESS_MS = 75_000;
/** A page hidden this long may have slept with its timers held back. */
export const HIDDEN_LONG_MS = 5 * 60_000;

export type HealthSignal =
  /** The wake check ran, due at `dueAt`, at `firedAt` (local clock). */
  | { kind: 'wake-check'; dueAt: number; firedAt: number; hidden: boolean }
  /** The document became visible at `at`, hidden since `hiddenSince` (null: it was not hidden). */
  | { kind: 'visible'; hiddenSince: number | null; at: number }
  /** The engine's `online` event; `offlineSeen`: an `offline` came since the socket opened. */
  | { kind: 'online'; offlineSeen: boolean }
  /** A REST request that went out at `startedAt` found no network; the socket last heard the server at `heardAt`. */
  | { kind: 'request-failed'; startedAt: number; heardAt: number }
  /**
   * The next ping is due. `answering`: the server has answered a ping on this socket;
   * `pinged`: a ping went out before; `heardSincePing`: anything came from the server since.
   */
  | { kind: 'ping-due'; answering: boolean; pinged: boolean; heardSincePing: boolean };

/** Whether the signal means that the open socket's path is dead. */
export function pathDead(signal: HealthSignal): boolean {
  switch (signal.kind) {
    case 'wake-check':
      return signal.firedAt - signal.dueAt > (signal.hidden ? HIDDEN_SLEEP_LATENESS_MS : SLEEP_LATENESS_MS);
    case 'visible':
      return signal.hiddenSince !== null && signal.at - signal.hiddenSince >= HIDDEN_LONG_MS;
    case 'online':
      return signal.offlineSeen;
    case 'request-failed':
      // The socket heard the server after the request went out: its own path works.
      return signal.heardAt <= signal.startedAt;
    case 'ping-due':
      // A server that never answered pings is never expected to.
      return signal.answering && signal.pinged && !signal.heardSincePing;
  }
}
