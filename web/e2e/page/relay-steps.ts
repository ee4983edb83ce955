import type { Page } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../harness/chromium';
import { withDevSettings } from '../harness/fixtures';
import { expect } from '../harness/relay-fixtures';
import { createMeetingRoom, openSignedIn, SETTLE, type Control } from './messenger-steps';

// Steps of the relay checks: browsers whose peer connections may only use relayed candidates,
// the credentials each page was handed, what each connection carries, and the room and call
// steps the checks share.

export const RELAY_BROWSER = {
  launchOptions: {
    executablePath: CHROMIUM_PATH,
    args: chromiumArgs(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', '--allow-loopback-in-peer-connection']),
  },
};

export const ZHOU = 'u_zhou';
export const ROOM_TITLE = '中转例会';
export const MEDIA_SETUP = { timeout: 30_000 };

/** Every peer connection of the document gathers relayed candidates only, whatever the page
 * configures (at construction and later), and is kept where the check can read it. */
function relayOnlyPeerConnections() {
  const Native = window.RTCPeerConnection;
  const made: RTCPeerConnection[] = [];
  (window as unknown as { __peerConnections: RTCPeerConnection[] }).__peerConnections = made;
  const relayOnly = (config?: RTCConfiguration): RTCConfiguration => ({ ...(config ?? {}), iceTransportPolicy: 'relay' });
  window.RTCPeerConnection = class extends Native {
    constructor(config?: RTCConfiguration) {
      super(relayOnly(config));
      made.push(this);
    }
    override setConfiguration(config?: RTCConfiguration) {
      super.setConfiguration(relayOnly(config));
    }
  };
}

export interface RelayUser {
  page: Page;
  /** The usernames of the relay credentials the messaging server handed this page. */
  turnUsernames: string[];
}

/** Opens the app signed in, relay-only, recording the credentials it is handed. */
export async function openRelayUser(
  page: Page,
  open: () => Promise<Page>,
  control: Control,
  token: string,
  settings: Record<string, unknown> = {},
): Promise<RelayUser> {
  const turnUsernames: string[] = [];
  page.on('response', (response) => {
    if (!response.url().endsWith('/api/turn-credentials') || !response.ok()) return;
    void response.json().then(
      (body: { username?: string }) => body.username && turnUsernames.push(body.username),
      () => undefined,
    );
  });
  await page.addInitScript(relayOnlyPeerConnections);
  await withDevSettings(page, settings);
  await openSignedIn(page, open, control, token);
  return { page, turnUsernames };
}

export interface PeerFlow {
  state: RTCPeerConnectionState;
  /** The selected pair has a relayed candidate on either end. */
  relayed: boolean;
  audioBytes: number;
  videoBytes: number;
}

/** What each peer connection of the page that is still open carries. */
export function peerFlows(page: Page): Promise<PeerFlow[]> {
  return page.evaluate(async () => {
    const made = (window as unknown as { __peerConnections: RTCPeerConnection[] }).__peerConnections;
    const flows: PeerFlow[] = [];
    for (const pc of made) {
      if (pc.connectionState === 'closed') continue;
      const reports = new Map<string, Record<string, unknown>>();
      (await pc.getStats()).forEach((report: Record<string, unknown>) => reports.set(report.id as string, report));
      let pairId: string | undefined;
      let audioBytes = 0;
      let videoBytes = 0;
      for (const report of reports.values()) {
        if (report.type === 'transport' && typeof report.selectedCandidatePairId === 'string') pairId = report.selectedCandidatePairId;
        if (report.type === 'inbound-rtp' && report.kind === 'audio') audioBytes += Number(report.bytesReceived ?? 0);
        if (report.type === 'inbound-rtp' && report.kind === 'video') videoBytes += Number(report.bytesReceived ?? 0);
      }
      const pair = pairId === undefined ? undefined : reports.get(pairId);
      const typeOf = (id: unknown) => reports.get(id as string)?.candidateType;
      const relayed = pair !== undefined && (typeOf(pair.localCandidateId) === 'relay' || typeOf(pair.remoteCandidateId) === 'relay');
      flows.push({ state: pc.connectionState, relayed, audioBytes, videoBytes });
    }
    return flows;
  });
}

/** Open connections that are connected through the relay and have received audio. */
export const relayedAudioPeers = async (page: Page) =>
  (await peerFlows(page)).filter((flow) => flow.state === 'connected' && flow.relayed && flow.audioBytes > 0).length;

const relayedAudioBytes = async (page: Page) =>
  (await peerFlows(page)).filter((flow) => flow.relayed).reduce((sum, flow) => sum + flow.audioBytes, 0);

/** Audio keeps arriving through the relay: the bytes read now grow by the next reads. */
export async function relayedAudioRising(page: Page) {
  const before = await relayedAudioBytes(page);
  await expect.poll(() => relayedAudioBytes(page), MEDIA_SETUP).toBeGreaterThan(before);
}

export function createRoom(messagingUrl: string, token: string): Promise<string> {
  return createMeetingRoom(messagingUrl, token, ROOM_TITLE);
}

// A rail button's name also carries its unread badge; its label is the stable part.
const railButton = (page: Page, label: string) =>
  page.locator('.nav-rail .nav-btn').filter({ has: page.locator('.nav-label', { hasText: new RegExp(`^${label}$`) }) });

/** Enters the room from the lobby's card and waits for the room view. */
export async function enterRoom(page: Page) {
  await railButton(page, '更多').click();
  await page.getByRole('menu', { name: '更多' }).getByRole('menuitem', { name: '讨论' }).click();
  await page.locator('.dlob-card').filter({ hasText: ROOM_TITLE }).click();
  await expect(page.locator('.droom-title')).toHaveText(ROOM_TITLE, SETTLE);
}

export const CHAT = 'c_lin_chen';

/** Records every toast text the page shows from now on: a toast goes after a few seconds,
 * which a busy machine can spend on the steps before a check looks. */
export async function recordToasts(page: Page): Promise<void> {
  await page.evaluate(() => {
    const shown: string[] = [];
    const last = new WeakMap<Element, string>();
    (window as unknown as { __toastsShown: string[] }).__toastsShown = shown;
    new MutationObserver(() => {
      for (const element of document.querySelectorAll('.call-toast')) {
        const text = element.textContent ?? '';
        if (text !== '' && last.get(element) !== text) shown.push(text);
        last.set(element, text);
      }
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
  });
}

export const toastsShown = (page: Page) => page.evaluate(() => (window as unknown as { __toastsShown: string[] }).__toastsShown);
