import { describe, expect, it } from 'vitest';
import type { ChatListEntry } from './chatListEntry';
import { createListRuns, LIST_RUN_ROWS } from './listRuns';

const entry = (id: string): ChatListEntry => ({
  id,
  type: 'group',
  name: id,
  lastMessage: '',
  lastTime: '',
  unread: 0,
  pinned: false,
  muted: false,
});

// Three runs: rows 0..31, 32..63, 64..69.
const CHATS = Array.from({ length: 2 * LIST_RUN_ROWS + 6 }, (_, i) => entry(`c${i}`));
const IN_SECOND = CHATS[LIST_RUN_ROWS + 1]!.id;

describe('createListRuns', () => {
  it('splits the rows by place, with the open conversation and drafts in the run that holds them', () => {
    const runs = createListRuns()(CHATS, IN_SECOND, { [IN_SECOND]: '草稿', c0: '' });
    expect(runs.map((run) => [run.chats.length, run.activeId, run.drafts])).toEqual([
      [LIST_RUN_ROWS, null, {}],
      [LIST_RUN_ROWS, IN_SECOND, { [IN_SECOND]: '草稿' }],
      [6, null, {}],
    ]);
  });

  it.each([
    { name: 'nothing', change: () => [CHATS, null, {}] as const, kept: [true, true, true] },
    { name: 'a draft typed', change: () => [CHATS, null, { [IN_SECOND]: '你' }] as const, kept: [true, false, true] },
    { name: 'another conversation opened', change: () => [CHATS, IN_SECOND, {}] as const, kept: [true, false, true] },
    {
      name: 'news of one conversation',
      change: () => [CHATS.map((chat) => (chat.id === IN_SECOND ? { ...chat, unread: 1 } : chat)), null, {}] as const,
      kept: [true, false, true],
    },
    { name: 'a conversation put first', change: () => [[CHATS[40]!, ...CHATS.filter((_, i) => i !== 40)], null, {}] as const, kept: [false, false, true] },
  ])('after $name, keeps the runs it leaves alone', ({ change, kept }) => {
    const runsOf = createListRuns();
    const before = runsOf(CHATS, null, {});
    const [chats, activeId, drafts] = change();
    const after = runsOf(chats, activeId, drafts);
    expect(after.map((run, i) => run === before[i])).toEqual(kept);
  });
});
