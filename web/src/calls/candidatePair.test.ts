import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  addressFamily,
  candidatePairLine,
  logSelectedCandidatePair,
  selectedCandidatePair,
  type StatsLike,
  type StatsSource,
} from './candidatePair';

function stats(...list: Array<Record<string, unknown>>): StatsLike {
  return new Map(list.map((entry) => [String(entry.id), entry]));
}

const localHost = { id: 'L1', type: 'local-candidate', candidateType: 'host', protocol: 'udp', address: '192.168.1.4' };
const remoteSrflx = { id: 'R1', type: 'remote-candidate', candidateType: 'srflx', protocol: 'udp', address: '2001:db8::1' };
const localRelay = { id: 'L2', type: 'local-candidate', candidateType: 'relay', protocol: 'tcp', address: '10.0.0.9' };
const pair1 = { id: 'P1', type: 'candidate-pair', localCandidateId: 'L1', remoteCandidateId: 'R1', state: 'succeeded', nominated: true };
const pair2 = { id: 'P2', type: 'candidate-pair', localCandidateId: 'L2', remoteCandidateId: 'R1', state: 'succeeded', nominated: true };

describe('selectedCandidatePair', () => {
  it.each([
    ['the transport names its pair', [localHost, remoteSrflx, localRelay, pair1, pair2, { id: 'T', type: 'transport', selectedCandidatePairId: 'P2' }], 'relay', true],
    ['no transport: the first succeeded and nominated pair', [localHost, remoteSrflx, localRelay, { ...pair2, id: 'P0', nominated: false }, pair1, pair2], 'host', false],
    ['the transport names a missing pair', [localHost, remoteSrflx, pair1, { id: 'T', type: 'transport', selectedCandidatePairId: 'gone' }], 'host', false],
  ])('%s', (_name, list, localType, relayed) => {
    const pair = selectedCandidatePair(stats(...list));
    expect(pair?.local.type).toBe(localType);
    expect(pair?.relayed).toBe(relayed);
  });

  it('is null without a usable pair', () => {
    expect(selectedCandidatePair(stats(localHost, { ...pair1, state: 'in-progress' }))).toBeNull();
  });

  it('marks a remote relay as relayed too', () => {
    const remoteRelay = { ...remoteSrflx, candidateType: 'relay' };
    expect(selectedCandidatePair(stats(localHost, remoteRelay, pair1))?.relayed).toBe(true);
  });
});

describe('candidatePairLine', () => {
  it('writes types and families but never the addresses', () => {
    const line = candidatePairLine('call', selectedCandidatePair(stats(localHost, remoteSrflx, pair1))!);
    expect(line).toBe('[ice:call] 选中候选对 local=host/udp/IPv4 remote=srflx/IPv6 [直连]');
    expect(line).not.toContain('192.168');
  });

  it('prints missing candidates as "?" and marks a relay', () => {
    const line = candidatePairLine('mesh:abcdefgh', selectedCandidatePair(stats(localRelay, { ...pair2, remoteCandidateId: 'none' }))!);
    expect(line).toBe('[ice:mesh:abcdefgh] 选中候选对 local=relay/tcp/IPv4 remote=?/unknown [RELAY 中转]');
  });

  it.each([
    ['10.1.2.3', 'IPv4'],
    ['fe80::1', 'IPv6'],
    ['', 'unknown'],
    [undefined, 'unknown'],
  ])('family of %j is %s', (address, family) => {
    expect(addressFamily(address)).toBe(family);
  });
});

class FakeConnection extends EventTarget implements StatsSource {
  connectionState = 'new';
  report: StatsLike | Error = stats();
  getStats = vi.fn(async () => {
    if (this.report instanceof Error) throw this.report;
    return this.report;
  });
  become(state: string) {
    this.connectionState = state;
    this.dispatchEvent(new Event('connectionstatechange'));
  }
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('logSelectedCandidatePair', () => {
  afterEach(() => vi.restoreAllMocks());

  it('reports on every "connected" and calls the relay callback once', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const pc = new FakeConnection();
    pc.report = stats(localRelay, remoteSrflx, pair2);
    const onRelay = vi.fn();
    logSelectedCandidatePair(pc, 'call', onRelay);
    pc.become('connecting');
    await flush();
    expect(pc.getStats).not.toHaveBeenCalled();
    pc.become('connected');
    await flush();
    pc.become('disconnected');
    pc.become('connected');
    await flush();
    expect(info).toHaveBeenCalledTimes(2);
    expect(onRelay).toHaveBeenCalledTimes(1);
  });

  it('ignores failing statistics and stops once detached', async () => {
    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    const pc = new FakeConnection();
    pc.report = new Error('closed');
    const detach = logSelectedCandidatePair(pc, 'call');
    pc.become('connected');
    await flush();
    expect(info).not.toHaveBeenCalled();
    detach();
    pc.report = stats(localHost, remoteSrflx, pair1);
    pc.become('connected');
    await flush();
    expect(info).not.toHaveBeenCalled();
  });
});
