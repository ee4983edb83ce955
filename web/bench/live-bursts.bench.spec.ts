import { test, type Page } from '@playwright/test';
import { devserverControl, type Control } from '../e2e/harness/control';
import { benchServers, BIG_CHAT, CHEN, frames, LIN, openConversation, signedInPage, timelineShows } from './timeline-bench';

// Bursts of presence and typing as a real user meets them, with the open conversation holding
// a few thousand messages and a list of 500 conversations, each beside anchors of the same run
// (one message.new into the open conversation, and the old burst of one user flipping):
// - 100 presence events from 100 different users, each a friend with a one-to-one conversation
//   of their own near the top of the list, so the burst redraws the online dots of list rows;
// - 100 typing events over 20 conversations, the open one among them.
// The events of a burst are pushed at once. Prints render time, commits, the frames drawn while
// they came and the most commits any one frame had; asserts nothing.

const CONVERSATIONS = 500;
const STORED = 3_000;
const BURST = 100;
const USERS = 100;
const TYPING_CONVERSATIONS = 20;

const servers = benchServers();

interface Burst {
  renderMs: number;
  commits: number;
  frames: number;
  /** The most commits between two frames. */
  mostInFrame: number;
  /** Where the work of each commit began, in the first frame that had more than one. */
  crowded: string;
}

/** Counts frames, commits and their render time from now until `stop`. */
async function startCounting(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { __nvFrameTimes: number[]; __nvCounting: boolean; __nvProfilerCommits: unknown[]; __nvCommitRoots: unknown[] };
    w.__nvProfilerCommits.length = 0;
    w.__nvCommitRoots.length = 0;
    w.__nvFrameTimes = [performance.now()];
    w.__nvCounting = true;
    const tick = () => {
      if (!w.__nvCounting) return;
      w.__nvFrameTimes.push(performance.now());
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

async function stopCounting(page: Page): Promise<Burst> {
  return page.evaluate(() => {
    const w = window as unknown as {
      __nvFrameTimes: number[];
      __nvCounting: boolean;
      __nvProfilerCommits: Array<{ actualDuration: number; commitTime: number }>;
      __nvCommitRoots: string[][];
    };
    w.__nvCounting = false;
    const commits = w.__nvProfilerCommits;
    const times = w.__nvFrameTimes;
    const perFrame = new Map<number, number>();
    const frameOf = commits.map((commit) => {
      let frame = 0;
      while (frame + 1 < times.length && times[frame + 1]! <= commit.commitTime) frame += 1;
      perFrame.set(frame, (perFrame.get(frame) ?? 0) + 1);
      return frame;
    });
    const crowdedFrame = [...perFrame].find(([, count]) => count > 1)?.[0];
    const crowded = frameOf
      .map((frame, i) => (frame === crowdedFrame ? (w.__nvCommitRoots[i] ?? []).slice(0, 6).join(' ') : null))
      .filter((roots) => roots !== null)
      .join(' | ');
    // Frames with a commit: idle frames of the settling time do not thin the figure.
    return {
      renderMs: commits.reduce((sum, commit) => sum + commit.actualDuration, 0),
      commits: commits.length,
      frames: perFrame.size,
      mostInFrame: Math.max(0, ...perFrame.values()),
      crowded,
    };
  });
}

/** Pushes the events at once, then waits until the page has drawn and stayed quiet. */
async function burst(page: Page, control: Control, events: unknown[]): Promise<Burst> {
  await frames(page, 5);
  await startCounting(page);
  await Promise.all(events.map((event) => control('POST', 'push', { userId: LIN, event })));
  await frames(page, 10);
  await page.waitForTimeout(300);
  return stopCounting(page);
}

test('bursts of presence from many users and of typing over many conversations', async ({ page }) => {
  test.setTimeout(600_000);
  const bootstrap = devserverControl(servers.devserver.messagingUrl);
  await bootstrap('POST', 'seed-conversations', { userId: LIN, memberId: CHEN, count: CONVERSATIONS, label: '突发群' });
  const { token } = (await bootstrap('POST', 'sessions', { userId: LIN })) as { token: string };
  const listed = await fetch(`${servers.devserver.messagingUrl}/api/conversations`, { headers: { authorization: `Bearer ${token}` } });
  const { conversations } = (await listed.json()) as { conversations: Array<{ id: string; type: string }> };
  const seeded = conversations.filter((conversation) => conversation.type === 'group' && conversation.id !== BIG_CHAT);
  await bootstrap('POST', 'history', { conversationId: BIG_CHAT, senderId: CHEN, count: STORED, label: '存档' });
  // Their messages are the newest of the seeded ones: their rows stand at the top of the list.
  const { peers } = (await bootstrap('POST', 'seed-peers', { userId: LIN, count: USERS, label: '突发用户' })) as {
    peers: Array<{ userId: string; conversationId: string }>;
  };
  const control = await signedInPage(page, servers.devserver, servers.pageServer);
  await openConversation(page, BIG_CHAT);
  await frames(page, 10);

  await startCounting(page);
  await control('POST', 'flood', { conversationId: BIG_CHAT, senderId: CHEN, count: 1, label: '单条' });
  await timelineShows(page, '单条 1/1');
  await frames(page, 10);
  await page.waitForTimeout(300);
  const oneMessage = await stopCounting(page);

  const oneUser = await burst(
    page,
    control,
    Array.from({ length: BURST }, (_, k) => ({ type: 'presence', userId: CHEN, online: k % 2 === 1 })),
  );

  const manyUsers = await burst(
    page,
    control,
    peers.map(({ userId }) => ({ type: 'presence', userId, online: true })),
  );
  const dotsOnline = await page.locator('.msg-chat-item .fs-avatar-dot.is-online').count();

  // The open conversation among them: its header shows the peer typing.
  const typingIn = [BIG_CHAT, ...seeded.slice(0, TYPING_CONVERSATIONS - 1).map((conversation) => conversation.id)];
  const typing = await burst(
    page,
    control,
    Array.from({ length: BURST }, (_, k) => ({ type: 'typing', conversationId: typingIn[k % typingIn.length], userId: CHEN })),
  );

  const row = (what: string, b: Burst) =>
    `| ${what.padEnd(44)} | ${b.renderMs.toFixed(1).padStart(9)} | ${String(b.commits).padStart(7)} | ${String(b.frames).padStart(17)} | ${String(b.mostInFrame).padStart(14)} |`;
  console.log(
    [
      `${CONVERSATIONS} seeded conversations, ${STORED.toLocaleString('en')} stored messages in the open one; ${typingIn.length} conversations typed in`,
      '| burst                                        | render ms | commits | frames committing | most per frame |',
      '|----------------------------------------------|-----------|---------|-------------------|----------------|',
      row('one message.new into the open chat (anchor)', oneMessage),
      row(`${BURST} presence events of one user (anchor)`, oneUser),
      row(`${BURST} presence events from ${USERS} users`, manyUsers),
      row(`${BURST} typing events over ${typingIn.length} conversations`, typing),
      'goal: ≤ 50 ms of render each burst, ≤ 1 commit per frame',
      `after the burst from ${USERS} users: ${dotsOnline} list rows show an online dot`,
      ...[oneMessage, oneUser, manyUsers, typing]
        .filter((b) => b.crowded !== '')
        .map((b) => `commits of one frame began at: ${b.crowded}`),
    ].join('\n'),
  );
});
