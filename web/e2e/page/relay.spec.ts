import type { Page } from '@playwright/test';
import { expect, settled, test } from '../harness/relay-fixtures';
import { CHEN, LIN, row, sessionOf, SETTLE } from './messenger-steps';
import {
  CHAT,
  createRoom,
  enterRoom,
  MEDIA_SETUP,
  openRelayUser,
  RELAY_BROWSER,
  recordToasts,
  relayedAudioPeers,
  relayedAudioRising,
  toastsShown,
  ZHOU,
  type RelayUser,
} from './relay-steps';

// Calls and rooms through a real TURN relay on loopback, with every browser held to relayed
// candidates: media flow through the relay at both ends, with the credentials the messaging
// server handed each page.

test.use(RELAY_BROWSER);

const reopen = (page: Page) => () => page.reload().then(() => page);

/** Every credential a page was handed is one the relay saw in use. */
async function relaySawCredentialsOf(relayLog: () => Promise<string>, users: RelayUser[]) {
  for (const user of users) expect(user.turnUsernames.length).toBeGreaterThan(0);
  const log = await relayLog();
  for (const user of users) {
    expect(user.turnUsernames.some((username) => log.includes(`user <${username}>`)), `relay log names one of ${user.turnUsernames.join(', ')}`).toBe(true);
  }
}

test.describe('through a TURN relay', () => {
  test.describe.configure({ timeout: 120_000 });

  test('a video call connects through the relay at both ends and goes on as an audio call', async ({ page, openApp, openAppInNewContext, control, relay }) => {
    const lin = await openRelayUser(page, openApp, control, await sessionOf(control, LIN));
    const chenPage = await openAppInNewContext();
    const chen = await openRelayUser(chenPage, reopen(chenPage), control, await sessionOf(control, CHEN));
    for (const user of [lin, chen]) {
      await row(user.page, CHAT).click();
      await expect(user.page.locator('.msg-window .msg-input-textarea')).toBeEnabled(SETTLE);
      await settled(user.page);
      await recordToasts(user.page);
    }

    await lin.page.locator('.msg-win-head').getByTitle('视频通话').click();
    await chen.page.locator('.call-incoming').getByTitle('接听').click(SETTLE);

    for (const user of [lin, chen]) {
      await expect.poll(() => relayedAudioPeers(user.page), MEDIA_SETUP).toBe(1);
      await relayedAudioRising(user.page);
      // The relayed pair turns the video call into an audio call.
      await expect.poll(() => toastsShown(user.page), SETTLE).toContain('当前网络不支持视频，已转为语音通话');
      await expect(user.page.locator('.call-panel')).toContainText(/通话中 \d\d:\d\d/, SETTLE);
      await expect(user.page.locator('.call-video')).toHaveCount(0);
    }
    await relaySawCredentialsOf(relay.log, [lin, chen]);

    await lin.page.locator('.call-panel').getByTitle('挂断').click();
    await expect.poll(() => toastsShown(chen.page), SETTLE).toContain('通话已结束');
  });

  test('a three-member room hears every member through the relay', async ({ page, openApp, openAppInNewContext, control, devserver, relay }) => {
    const [linToken, chenToken, zhouToken] = await Promise.all([sessionOf(control, LIN), sessionOf(control, CHEN), sessionOf(control, ZHOU)]);
    await createRoom(devserver.messagingUrl, linToken);
    const lin = await openRelayUser(page, openApp, control, linToken);
    const [chenPage, zhouPage] = await Promise.all([openAppInNewContext(), openAppInNewContext()]);
    const [chen, zhou] = await Promise.all([
      openRelayUser(chenPage, reopen(chenPage), control, chenToken),
      openRelayUser(zhouPage, reopen(zhouPage), control, zhouToken),
    ]);
    for (const user of [lin, chen, zhou]) {
      await settled(user.page);
      await enterRoom(user.page);
    }

    for (const user of [lin, chen, zhou]) {
      await expect(user.page.getByRole('tab', { name: /成员/ })).toHaveText('成员（3）', SETTLE);
      await expect.poll(() => relayedAudioPeers(user.page), MEDIA_SETUP).toBe(2);
      await relayedAudioRising(user.page);
    }
    await relaySawCredentialsOf(relay.log, [lin, chen, zhou]);
  });
});
