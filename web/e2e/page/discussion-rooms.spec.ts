import type { Page } from '@playwright/test';
import { CHROMIUM_PATH, chromiumArgs } from '../harness/chromium';
import { expect, settled, test } from '../harness/fixtures';
import { CHEN, createMeetingRoom, LIN, openSignedIn, rest, sessionOf, SETTLE, type Control } from './messenger-steps';

// A discussion room between three users in browser contexts of their own with fake devices:
// the host enters from the lobby, the others through the invitation toast; the full mesh
// connects and carries audio, a camera turned on shows live at the others and a shared screen as
// a screen that goes when the share stops, a raised hand and a chat message reach everyone, the
// return bar leads back while another module is shown, and leaving takes a person out of
// everyone's room. A newcomer whose arrival reaches a joiner before the joiner's own join reply
// stays in the joiner's room, and both hear each other.

test.use({
  launchOptions: {
    executablePath: CHROMIUM_PATH,
    args: chromiumArgs(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream']),
  },
});

const ZHOU = 'u_zhou';
const ROOM_TITLE = '周五例会';

/** Every peer connection the page makes, kept where the test can read its state. */
function recordPeerConnections() {
  const Native = window.RTCPeerConnection;
  const made: RTCPeerConnection[] = [];
  (window as unknown as { __peerConnections: RTCPeerConnection[] }).__peerConnections = made;
  window.RTCPeerConnection = class extends Native {
    constructor(config?: RTCConfiguration) {
      super(config);
      made.push(this);
    }
  };
}

async function openUser(page: Page, control: Control, token: string) {
  await page.addInitScript(recordPeerConnections);
  await openSignedIn(page, async () => page.reload().then(() => page), control, token);
}

function createRoom(messagingUrl: string, token: string): Promise<string> {
  return createMeetingRoom(messagingUrl, token, ROOM_TITLE);
}

/** Audio bytes received so far over each connected peer connection. */
function audioBytesPerPeer(page: Page): Promise<number[]> {
  return page.evaluate(async () => {
    const made = (window as unknown as { __peerConnections: RTCPeerConnection[] }).__peerConnections;
    const received: number[] = [];
    for (const pc of made) {
      if (pc.connectionState !== 'connected') continue;
      let bytes = 0;
      (await pc.getStats()).forEach((report: { type: string; kind?: string; bytesReceived?: number }) => {
        if (report.type === 'inbound-rtp' && report.kind === 'audio') bytes += report.bytesReceived ?? 0;
      });
      received.push(bytes);
    }
    return received;
  });
}

/** Connected peer connections that have received audio. */
const audioFlowingPeers = async (page: Page) => (await audioBytesPerPeer(page)).filter((bytes) => bytes > 0).length;

/** Audio bytes received so far over the connected peer connections. */
const audioBytesReceived = async (page: Page) => (await audioBytesPerPeer(page)).reduce((sum, bytes) => sum + bytes, 0);

function peerConnectionsMade(page: Page): Promise<number> {
  return page.evaluate(() => (window as unknown as { __peerConnections: RTCPeerConnection[] }).__peerConnections.length);
}

/** Remote videos of the room that play a live, unmuted video track with real frames. */
function liveRemoteVideos(page: Page, selector = '.droom-root video'): Promise<number> {
  return page.evaluate((videoSelector) => {
    const videos = [...document.querySelectorAll<HTMLVideoElement>(videoSelector)];
    return videos.filter((video) => {
      const track = (video.srcObject as MediaStream | null)?.getVideoTracks()[0];
      return !video.muted && track?.readyState === 'live' && !track.muted && video.videoWidth > 0;
    }).length;
  }, selector);
}

// A rail button's name also carries its unread badge; its label is the stable part.
const railButton = (page: Page, label: string) =>
  page.locator('.nav-rail .nav-btn').filter({ has: page.locator('.nav-label', { hasText: new RegExp(`^${label}$`) }) });

async function openDiscussionModule(page: Page) {
  await railButton(page, '更多').click();
  await page.getByRole('menu', { name: '更多' }).getByRole('menuitem', { name: '讨论' }).click();
}

const control = (page: Page, title: string) => page.locator('.droom-controls').getByTitle(title, { exact: true });

async function enterFromLobby(page: Page) {
  await openDiscussionModule(page);
  await page.locator('.dlob-card').filter({ hasText: ROOM_TITLE }).click();
}

test.describe('discussion rooms', () => {
  test.setTimeout(120_000);

  test('three people meet: mesh audio, a live camera, a shared screen, a raised hand, the room chat, the return bar and leaving', async ({
    page,
    openApp,
    openAppInNewContext,
    control: devControl,
    servers,
  }) => {
    const messagingUrl = servers.devserver.messagingUrl;
    const [linToken, chenToken, zhouToken] = await Promise.all([
      sessionOf(devControl, LIN),
      sessionOf(devControl, CHEN),
      sessionOf(devControl, ZHOU),
    ]);
    const roomId = await createRoom(messagingUrl, linToken);

    const lin = page;
    await lin.addInitScript(recordPeerConnections);
    await openSignedIn(lin, openApp, devControl, linToken);
    const [chen, zhou] = await Promise.all([openAppInNewContext(), openAppInNewContext()]);
    await Promise.all([openUser(chen, devControl, chenToken), openUser(zhou, devControl, zhouToken)]);

    // The host enters from the lobby.
    await enterFromLobby(lin);
    await expect(lin.locator('.droom-title')).toHaveText(ROOM_TITLE, SETTLE);

    // The others come through the invitation toast.
    await rest(messagingUrl, linToken, 'POST', `/api/discussions/${roomId}/invite`, { userIds: [CHEN, ZHOU] });
    for (const guest of [chen, zhou]) {
      const toast = guest.getByRole('alertdialog', { name: '讨论邀请' });
      await expect(toast).toContainText('邀请你加入讨论', SETTLE);
      await expect(toast).toContainText(ROOM_TITLE);
      await toast.getByRole('button', { name: '加入' }).click();
      await expect(toast).toBeHidden();
      await expect(guest.locator('.droom-title')).toHaveText(ROOM_TITLE, SETTLE);
    }

    // Full mesh: each has two connections that carry audio.
    for (const user of [lin, chen, zhou]) {
      await expect.poll(() => audioFlowingPeers(user), { timeout: 30_000 }).toBe(2);
    }

    // The host's camera shows live at both others.
    await control(lin, '打开摄像头').click();
    for (const guest of [chen, zhou]) {
      await expect.poll(() => liveRemoteVideos(guest), { timeout: 30_000 }).toBe(1);
    }

    // A shared screen arrives as a screen, beside the camera.
    await control(lin, '共享屏幕').click();
    await expect(control(lin, '停止共享')).toBeVisible(SETTLE);
    for (const guest of [chen, zhou]) {
      await expect.poll(() => liveRemoteVideos(guest, '.droom-tile.is-screen > .droom-tile-video'), { timeout: 30_000 }).toBe(1);
    }
    await control(lin, '停止共享').click();
    for (const guest of [chen, zhou]) {
      await expect(guest.locator('.droom-tile.is-screen')).toHaveCount(0, SETTLE);
    }

    // A raised hand is seen by the others.
    await control(chen, '举手').click();
    await expect(control(chen, '放下手')).toBeVisible();
    for (const other of [lin, zhou]) {
      await other.getByRole('tab', { name: /成员/ }).click();
      await expect(other.locator(`.droom-member[data-member="${CHEN}"] .droom-member-hand`)).toBeVisible(SETTLE);
    }

    // A chat message reaches everyone once.
    await zhou.getByRole('tab', { name: '聊天' }).click();
    const chatInput = zhou.getByRole('textbox', { name: '发送消息' });
    await chatInput.fill('大家好，我是周梦琪');
    await chatInput.press('Enter');
    for (const user of [lin, chen, zhou]) {
      await user.getByRole('tab', { name: '聊天' }).click();
      await expect(user.locator('.droom-chat-text').filter({ hasText: '大家好，我是周梦琪' })).toHaveCount(1, SETTLE);
    }

    // Another module keeps the room; the return bar leads back.
    await railButton(chen, '消息').click();
    const back = chen.getByTitle('返回讨论');
    await expect(back).toHaveText(ROOM_TITLE);
    await expect.poll(() => audioFlowingPeers(chen)).toBe(2);
    await back.click();
    await expect(chen.locator('.droom-title')).toBeVisible();
    await expect(back).toBeHidden();

    // Leaving from the return bar takes 周梦琪 out of everyone's room.
    await railButton(zhou, '消息').click();
    await zhou.getByTitle('离开', { exact: true }).click();
    await expect(zhou.getByTitle('返回讨论')).toBeHidden();
    for (const user of [lin, chen]) {
      await user.getByRole('tab', { name: /成员/ }).click();
      await expect(user.getByRole('tab', { name: /成员/ })).toHaveText('成员（2）', SETTLE);
      await expect.poll(() => audioFlowingPeers(user), { timeout: 15_000 }).toBe(1);
    }
  });

  test('a newcomer announced before my own join reply stays in my room, and we hear each other', async ({
    page,
    openApp,
    openAppInNewContext,
    control: devControl,
    servers,
  }) => {
    const [linToken, chenToken] = await Promise.all([sessionOf(devControl, LIN), sessionOf(devControl, CHEN)]);
    const roomId = await createRoom(servers.devserver.messagingUrl, linToken);
    const lin = page;
    await lin.addInitScript(recordPeerConnections);
    await openSignedIn(lin, openApp, devControl, linToken);
    const chen = await openAppInNewContext();
    await openUser(chen, devControl, chenToken);

    // 林's join is done on the server at once; its reply reaches the page only after 陈 is in.
    let answerJoin!: () => void;
    const joinAnswerable = new Promise<void>((resolve) => {
      answerJoin = resolve;
    });
    let joinDone!: () => void;
    const joinDoneOnServer = new Promise<void>((resolve) => {
      joinDone = resolve;
    });
    await lin.route(`**/api/discussions/${roomId}/join`, async (route) => {
      const response = await route.fetch();
      joinDone();
      await joinAnswerable;
      await route.fulfill({ response });
    });
    await enterFromLobby(lin);
    await joinDoneOnServer;

    await enterFromLobby(chen);
    await expect(chen.locator('.droom-title')).toHaveText(ROOM_TITLE, SETTLE);
    // 林's page has heard of 陈 (it connects at the announcement) while its reply is still held.
    await expect.poll(() => peerConnectionsMade(lin), SETTLE).toBe(1);
    answerJoin();
    await expect(lin.locator('.droom-title')).toHaveText(ROOM_TITLE, SETTLE);

    for (const user of [lin, chen]) {
      await settled(user);
      await expect(user.getByRole('tab', { name: /成员/ })).toHaveText('成员（2）', SETTLE);
      await expect.poll(() => audioFlowingPeers(user), { timeout: 30_000 }).toBe(1);
      const heard = await audioBytesReceived(user);
      await expect.poll(() => audioBytesReceived(user), { timeout: 15_000 }).toBeGreaterThan(heard);
    }
  });
});
