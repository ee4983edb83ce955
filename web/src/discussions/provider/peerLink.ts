// Whether one member's connection comes up. One that is not up within the deadline (or fails
// first) gets freshly fetched relay credentials and an ICE restart, once; one still not up a
// deadline later is shown as not connected until it connects. Until it is up, renewed credentials
// are taken as they arrive: it may have been built with the fallback while they were fetched.

export interface PeerLinkDeps {
  deadlineMs: number;
  refreshIceServers(): Promise<RTCIceServer[]>;
  onIceServersChanged(listener: (servers: RTCIceServer[]) => void): () => void;
  /** The member is shown as not connected (true), or no longer (false). */
  setUnconnected(unconnected: boolean): void;
}

type Stage = 'connecting' | 'retrying' | 'unconnected' | 'connected';

function sameServers(a: RTCIceServer[] | undefined, b: RTCIceServer[]): boolean {
  return JSON.stringify(a ?? []) === JSON.stringify(b);
}

export class PeerLink {
  private stage: Stage = 'connecting';
  private timer: ReturnType<typeof setTimeout> | null;
  private unsubscribe: (() => void) | null;
  /** ICE restarts made here, so that a retry whose servers came meanwhile does not restart twice. */
  private restarts = 0;
  private closed = false;

  constructor(
    private readonly pc: RTCPeerConnection,
    private readonly deps: PeerLinkDeps,
  ) {
    this.timer = setTimeout(() => this.retry(), deps.deadlineMs);
    this.unsubscribe = deps.onIceServersChanged((servers) => this.takeServers(servers, false));
  }

  /** The connection's new state; true when ICE was restarted here for it. */
  stateChanged(state: RTCPeerConnectionState): boolean {
    if (this.closed) return false;
    if (state === 'connected') {
      this.connected();
      return false;
    }
    if (state === 'failed' && this.stage === 'connecting') {
      this.retry();
      return true;
    }
    return false;
  }

  close(): void {
    this.closed = true;
    this.clearTimer();
    this.unsubscribe?.();
    this.unsubscribe = null;
  }

  private connected(): void {
    this.clearTimer();
    this.unsubscribe?.();
    this.unsubscribe = null;
    const wasShown = this.stage === 'unconnected';
    this.stage = 'connected';
    if (wasShown) this.deps.setUnconnected(false);
  }

  private retry(): void {
    this.clearTimer();
    if (this.closed || this.stage !== 'connecting') return;
    if (this.pc.connectionState === 'connected') {
      this.connected();
      return;
    }
    this.stage = 'retrying';
    const before = this.restarts;
    this.timer = setTimeout(() => this.giveUp(), this.deps.deadlineMs);
    void this.deps.refreshIceServers().then((servers) => {
      if (this.restarts === before) this.takeServers(servers, true);
    });
  }

  private giveUp(): void {
    this.timer = null;
    if (this.closed || this.stage !== 'retrying') return;
    if (this.pc.connectionState === 'connected') {
      this.connected();
      return;
    }
    this.stage = 'unconnected';
    this.deps.setUnconnected(true);
  }

  /** `force`: restart even with the servers it has (the retry's refresh may have failed). */
  private takeServers(servers: RTCIceServer[], force: boolean): void {
    if (this.closed || this.stage === 'connected') return;
    const configuration = this.pc.getConfiguration();
    const same = sameServers(configuration.iceServers, servers);
    if (same && !force) return;
    try {
      if (!same) this.pc.setConfiguration({ ...configuration, iceServers: servers });
      this.pc.restartIce();
      this.restarts += 1;
    } catch {
      // A closed or broken connection keeps what it has.
    }
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
