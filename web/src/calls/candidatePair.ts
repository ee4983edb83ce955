// Reports which candidate pair a peer connection settled on, once per "connected": one console
// line without any address, and a callback when the media run through a relay.

export interface CandidateSummary {
  type: string;
  protocol: string;
  family: string;
}

export interface SelectedCandidatePair {
  local: CandidateSummary;
  remote: CandidateSummary;
  relayed: boolean;
}

type StatsEntry = Record<string, unknown> & { type?: unknown; id?: unknown };

/** The statistics a connection reports, as a map by stat id. */
export interface StatsLike {
  get(id: string): unknown;
  forEach(callback: (value: unknown) => void): void;
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** The family only: the address itself never leaves this function. */
export function addressFamily(address: unknown): string {
  const value = text(address);
  if (value === undefined) return 'unknown';
  return value.includes(':') ? 'IPv6' : 'IPv4';
}

function entries(stats: StatsLike): StatsEntry[] {
  const all: StatsEntry[] = [];
  stats.forEach((value) => {
    if (typeof value === 'object' && value !== null) all.push(value as StatsEntry);
  });
  return all;
}

function entryById(stats: StatsLike, id: unknown): StatsEntry | undefined {
  const key = text(id);
  if (key === undefined) return undefined;
  const value = stats.get(key);
  return typeof value === 'object' && value !== null ? (value as StatsEntry) : undefined;
}

function summary(candidate: StatsEntry | undefined): CandidateSummary {
  return {
    type: text(candidate?.candidateType) ?? '?',
    protocol: text(candidate?.protocol) ?? '?',
    family: addressFamily(candidate?.address ?? candidate?.ip),
  };
}

/** The transport's selected pair, else the first succeeded and nominated pair, else null. */
export function selectedCandidatePair(stats: StatsLike): SelectedCandidatePair | null {
  const all = entries(stats);
  let pair: StatsEntry | undefined;
  for (const entry of all) {
    if (entry.type !== 'transport') continue;
    pair = entryById(stats, entry.selectedCandidatePairId);
    if (pair) break;
  }
  pair ??= all.find((entry) => entry.type === 'candidate-pair' && entry.state === 'succeeded' && entry.nominated === true);
  if (!pair) return null;
  const localEntry = entryById(stats, pair.localCandidateId);
  const remoteEntry = entryById(stats, pair.remoteCandidateId);
  const local = summary(localEntry);
  const remote = summary(remoteEntry);
  return { local, remote, relayed: local.type === 'relay' || remote.type === 'relay' };
}

export function candidatePairLine(tag: string, pair: SelectedCandidatePair): string {
  const { local, remote } = pair;
  return (
    `[ice:${tag}] 选中候选对 local=${local.type}/${local.protocol}/${local.family}` +
    ` remote=${remote.type}/${remote.family}` +
    (pair.relayed ? ' [RELAY 中转]' : ' [直连]')
  );
}

/** What this report needs of a peer connection. */
export interface StatsSource extends Pick<EventTarget, 'addEventListener' | 'removeEventListener'> {
  readonly connectionState: string;
  getStats(): Promise<StatsLike>;
}

/**
 * Watches the connection until the returned function is called or the connection closes.
 * `onRelay` runs at most once per connection.
 */
export function logSelectedCandidatePair(pc: StatsSource, tag: string, onRelay?: () => void): () => void {
  let relayReported = false;
  const report = async () => {
    try {
      const pair = selectedCandidatePair(await pc.getStats());
      if (!pair) return;
      console.info(candidatePairLine(tag, pair));
      if (pair.relayed && onRelay && !relayReported) {
        relayReported = true;
        onRelay();
      }
    } catch {
      // Statistics are a diagnostic; a connection that cannot report them works all the same.
    }
  };
  const onStateChange = () => {
    if (pc.connectionState === 'connected') void report();
  };
  pc.addEventListener('connectionstatechange', onStateChange);
  return () => pc.removeEventListener('connectionstatechange', onStateChange);
}
