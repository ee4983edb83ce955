import type { Page } from '@playwright/test';
import { expect, settled, test, type RelayCase } from '../harness/relay-fixtures';
import { CHEN, LIN, row, sessionOf, SETTLE, type Control } from './messenger-steps';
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

// What the user sees when the relay cannot be used: credentials the relay refuses, a relay that
// is not there, and a room joined while the page's cached credentials have lapsed. Every
// browser is held to relayed candidates, so without the relay nothing connects.

test.use(RELAY_BROWSER);

// The page gives up on a connection that has not come up after this long.
const CONNECT_DEADLINE = { connectDeadlineMs: 6_000 };

const reopen = (page: Page) => () => page.reload().then(() => page);

/** 林晓雨 and 陈浩然 signed in with their chat open, settled. */
async function pairInChat(page: Page, openApp: () => Promise<Page>, openAppInNewContext: () => Promise<Page>, control: Control) {
  const lin = await openRelayUser(page, openApp, control, await sessionOf(control, LIN), CONNECT_DEADLINE);
  const chenPage = await openAppInNewContext();
  const chen = await openRelayUser(chenPage, reopen(chenPage), control, await sessionOf(control, CHEN), CONNECT_DEADLINE);
  for (const user of [lin, chen]) {
    await row(user.page, CHAT).click();
    await expect(user.page.locator('.msg-window .msg-input-textarea')).toBeEnabled(SETTLE);
    await settled(user.page);
    await recordToasts(user.page);
  }
  return { lin, chen };
}

/** Three members signed in, relay-only, each still outside the room. */
async function threeMembers(
  page: Page,
  openApp: () => Promise<Page>,
  openAppInNewContext: () => Promise<Page>,
  control: Control,
  messagingUrl: string,
  beforeOpen: (page: Page) => Promise<void> = async () => undefined,
): Promise<RelayUser[]> {
  const tokens = await Promise.all([sessionOf(control, LIN), sessionOf(control, CHEN), sessionOf(control, ZHOU)]);
  await createRoom(messagingUrl, tokens[0]!);
  const [chenPage, zhouPage] = await Promise.all([openAppInNewContext(), openAppInNewContext()]);
  const pages = [page, chenPage, zhouPage];
  for (const each of pages) await beforeOpen(each);
  return Promise.all([
    openRelayUser(page, openApp, control, tokens[0]!, CONNECT_DEADLINE),
    openRelayUser(chenPage, reopen(chenPage), control, tokens[1]!, CONNECT_DEADLINE),
    openRelayUser(zhouPage, reopen(zhouPage), control, tokens[2]!, CONNECT_DEADLINE),
  ]);
}

const MEMBER_IDS = [LIN, CHEN, ZHOU];

/** The other members for whom the room shows that the connection did not come up, in the
 * member's tile or its row in the member list. */
function membersShownUnconnected(page: Page, others: string[]): Promise<string[]> {
  return page.evaluate(
    (ids) =>
      ids.filter((id) =>
        [document.querySelector(`.droom-tile[data-tile="${id}-cam"]`), document.querySelector(`.droom-member[data-member="${id}"]`)].some(
          (element) => element?.textContent?.includes('未能连接') === true,
        ),
      ),
    others,
  );
}

const FAILING: Array<{ relayCase: RelayCase; what: string }> = [
  { relayCase: 'wrong-secret', what: 'credentials the relay refuses' },
  { relayCase: 'down', what: 'no relay where the credentials point' },
];

for (const { relayCase, what } of FAILING) {
  test.describe(`with ${what}`, () => {
    test.use({ relayCase });
    test.describe.configure({ timeout: 120_000 });

    test('a call that never connects ends by itself as a failed call on both sides', async ({ page, openApp, openAppInNewContext, control }) => {
      const { lin, chen } = await pairInChat(page, openApp, openAppInNewContext, control);
      const recordsBefore = await Promise.all([lin, chen].map((user) => user.page.locator('.msg-window .msg-call').count()));

      await lin.page.locator('.msg-win-head').getByTitle('语音通话').click();
      await chen.page.locator('.call-incoming').getByTitle('接听').click(SETTLE);
      await expect(lin.page.locator('.call-panel')).toContainText(/通话中 \d\d:\d\d/, SETTLE);

      for (const [index, user] of [lin, chen].entries()) {
        await expect.poll(() => toastsShown(user.page), MEDIA_SETUP).toContain('通话连接失败');
        await expect(user.page.locator('.call-panel')).toHaveCount(0);
        const records = user.page.locator('.msg-window .msg-call');
        await expect(records).toHaveCount(recordsBefore[index]! + 1, SETTLE);
        await expect(records.last()).toContainText('失败');
      }
    });

    test('a room shows every other member as not connected', async ({ page, openApp, openAppInNewContext, control, devserver }) => {
      const members = await threeMembers(page, openApp, openAppInNewContext, control, devserver.messagingUrl);
      for (const member of members) {
        await settled(member.page);
        await enterRoom(member.page);
      }
      for (const [index, member] of members.entries()) {
        const others = MEMBER_IDS.filter((_, other) => other !== index);
        await expect(member.page.getByRole('tab', { name: /成员/ })).toHaveText('成员（3）', SETTLE);
        await member.page.getByRole('tab', { name: /成员/ }).click();
        await expect.poll(() => membersShownUnconnected(member.page, others), MEDIA_SETUP).toEqual(others);
      }
    });
  });
}

test.describe('with lapsed credentials at the moment of joining', () => {
  test.describe.configure({ timeout: 120_000 });

  test('every member of a room still connects through the relay', async ({ page, openApp, openAppInNewContext, control, devserver }) => {
    // Each page's first credential request (made when it signs in) fails, so it holds none when
    // it joins; the next ones are answered only once the page has built a peer connection.
    const holdCredentials = async (target: Page) => {
      let first = true;
      await target.route('**/api/turn-credentials', async (route) => {
        if (first) {
          first = false;
          await route.abort('connectionfailed');
          return;
        }
        const response = await route.fetch();
        await target
          .waitForFunction(() => (window as unknown as { __peerConnections?: unknown[] }).__peerConnections?.length, undefined, { timeout: 60_000 })
          .then(
            () => route.fulfill({ response }),
            () => undefined,
          );
      });
    };
    const members = await threeMembers(page, openApp, openAppInNewContext, control, devserver.messagingUrl, holdCredentials);
    for (const member of members) {
      await settled(member.page);
      await enterRoom(member.page);
    }
    for (const member of members) {
      await expect(member.page.getByRole('tab', { name: /成员/ })).toHaveText('成员（3）', SETTLE);
      await expect.poll(() => relayedAudioPeers(member.page), MEDIA_SETUP).toBe(2);
      await relayedAudioRising(member.page);
    }
  });
});
