import { describe, expect, it, vi } from 'vitest';
import { conv, user } from '../../messaging/store/fixtures.test-support';
import { userViewOf } from '../../messaging/store';
import { createChatListEntries } from '../messenger/useChatListEntries';
import { chatListEntryOf, entrySignature, LIST_PREVIEW_CHARS, type ChatListEntry } from './chatListEntry';
import {
  listBadgeCounts,
  PINNED_COLLAPSED_KEY,
  readPinnedCollapsed,
  rowMenuChoices,
  splitPinned,
  summaryOf,
  writePinnedCollapsed,
} from './listRules';

function entry(id: string, extra: Partial<ChatListEntry> = {}): ChatListEntry {
  return { id, type: 'group', name: id, lastMessage: `last-${id}`, lastTime: '', unread: 0, pinned: false, muted: false, ...extra };
}

const NOW = new Date(2024, 5, 12, 15, 0); // a Wednesday

describe('chatListEntryOf', () => {
  const peer = user('u2', { name: '周明', avatarColor: '#04b49c', online: true });
  const getUser = (id: string) => userViewOf({ u2: peer }, { u2: '老周' }, id);

  it.each([
    {
      name: 'p2p takes the remark, colour and presence of the peer',
      conversation: conv('c1', { name: 'fallback', peer }),
      expected: { name: '老周', peerName: '周明', avatarColor: '#04b49c', peerId: 'u2', peerOnline: true },
    },
    {
      name: 'p2p with an unknown peer keeps the conversation name and is offline',
      conversation: conv('c1', { name: '旧名字', peer: user('u9') }),
      expected: { name: '旧名字', peerId: 'u9', peerOnline: false },
      absent: ['peerName'],
    },
    {
      name: 'p2p without a peer has no peer fields',
      conversation: conv('c1', { name: '旧名字' }),
      expected: { name: '旧名字' },
      absent: ['peerId', 'peerOnline', 'avatarColor'],
    },
    {
      name: 'group has glyph, member count, image and colour',
      conversation: conv('g1', { type: 'group', name: '  产品组', memberCount: 7, avatarColor: '#de7802', avatarUrl: '/a.png' }),
      expected: { name: '  产品组', avatarEmoji: '产', memberCount: 7, avatarColor: '#de7802', avatarUrl: '/a.png' },
    },
    {
      name: 'group without colour or image',
      conversation: conv('g1', { type: 'group', name: '', avatarColor: null }),
      expected: { avatarEmoji: '群', avatarUrl: null },
      absent: ['avatarColor', 'memberCount', 'peerId'],
    },
  ])('$name', ({ conversation, expected, absent = [] }) => {
    const built = chatListEntryOf(conversation, getUser, NOW);
    expect(built).toMatchObject(expected);
    for (const field of absent) expect(built).not.toHaveProperty(field);
  });

  it.each([
    { name: 'group mentioned with unread', type: 'group' as const, mentioned: true, unread: 2, mention: 'me' },
    { name: 'group mentioned but read', type: 'group' as const, mentioned: true, unread: 0, mention: undefined },
    { name: 'group not mentioned', type: 'group' as const, mentioned: false, unread: 5, mention: undefined },
    { name: 'p2p never', type: 'p2p' as const, mentioned: true, unread: 5, mention: undefined },
  ])('mention mark: $name', ({ type, mentioned, unread, mention }) => {
    expect(chatListEntryOf(conv('c', { type, mentioned, unread }), getUser, NOW).mention).toBe(mention);
  });

  it.each([
    { name: 'no last message', last: null, text: '', time: '' },
    { name: 'today', last: { text: '[图片]', at: new Date(2024, 5, 12, 9, 5).toISOString(), senderId: 'u2' }, text: '[图片]', time: '09:05' },
    { name: 'yesterday', last: { text: 'hi', at: new Date(2024, 5, 11, 23, 0).toISOString(), senderId: 'u2' }, text: 'hi', time: '昨天' },
  ])('last message: $name', ({ last, text, time }) => {
    const built = chatListEntryOf(conv('c', { lastMessage: last }), getUser, NOW);
    expect([built.lastMessage, built.lastTime]).toEqual([text, time]);
  });

  const long = (unit: string, length: number) => unit.repeat(Math.ceil(length / unit.length)).slice(0, length);
  it.each([
    { name: '1 MB of text', text: long('一兆字的消息 ', 1_000_000) },
    { name: '10 MB of text', text: long('十兆 text ', 10_000_000) },
    { name: 'an emoji across the cut', text: `${'a'.repeat(LIST_PREVIEW_CHARS - 1)}😀 and more` },
  ])('the row shows the start of $name', ({ text }) => {
    const built = chatListEntryOf(conv('c', { lastMessage: { text, at: NOW.toISOString(), senderId: 'u2' } }), getUser, NOW);
    expect(built.lastMessage.length).toBeLessThanOrEqual(LIST_PREVIEW_CHARS);
    expect(text.startsWith(built.lastMessage)).toBe(true);
    expect(built.lastMessage.length).toBeGreaterThanOrEqual(LIST_PREVIEW_CHARS - 1);
    expect(built.lastMessage).not.toMatch(/[\uD800-\uDBFF]$/);
    expect(entrySignature(built).length).toBeLessThan(1_000);
    const summary = summaryOf(built, long('草稿', 10_000_000));
    expect(summary.text).toBe(long('草稿', LIST_PREVIEW_CHARS));
  });
});

describe('createChatListEntries', () => {
  const getUser = (id: string) => userViewOf({}, {}, id);
  const group = (id: string, extra: Parameters<typeof conv>[1] = {}) => conv(id, { type: 'group', name: id, ...extra });

  it('hands on the old object of an unchanged entry and a new one of a changed entry', () => {
    const build = createChatListEntries();
    const a = group('a');
    const first = build([a, group('b')], getUser, NOW);
    const second = build([a, group('b', { unread: 1 })], getUser, NOW);
    expect(second[0]).toBe(first[0]);
    expect(second[1]).not.toBe(first[1]);
    expect(second[1]?.unread).toBe(1);
  });

  it('keeps an entry that a new record shows the same, and the array while every entry is kept', () => {
    const build = createChatListEntries();
    const first = build([group('a'), group('b')], getUser, NOW);
    expect(build([group('a'), group('b')], getUser, NOW)).toBe(first);
  });

  it('notices a field that only some entries carry', () => {
    const build = createChatListEntries();
    const first = build([group('a')], getUser, NOW);
    const second = build([group('a', { mentioned: true, unread: 1 })], getUser, NOW);
    expect(second[0]).not.toBe(first[0]);
  });

  it('writes the time label again on another day', () => {
    const build = createChatListEntries();
    const a = group('a', { lastMessage: { text: 'x', at: NOW.toISOString(), senderId: 'u2' } });
    const first = build([a], getUser, NOW);
    const second = build([a], getUser, new Date(2024, 5, 13, 9, 0));
    expect([first[0]?.lastTime, second[0]?.lastTime]).toEqual(['15:00', '昨天']);
  });

  it('works out the day bounds once for a build of many entries: one date for each time label', () => {
    const count = 10_000;
    const conversations = Array.from({ length: count }, (_, i) =>
      group(`c${i}`, { lastMessage: { text: 'x', at: new Date(NOW.getTime() - i * 3_600_000).toISOString(), senderId: 'u2' } }),
    );
    let made = 0;
    class CountedDate extends Date {
      constructor(...args: []) {
        super(...args);
        made += 1;
      }
    }
    vi.stubGlobal('Date', CountedDate);
    try {
      createChatListEntries()(conversations, getUser, NOW);
    } finally {
      vi.unstubAllGlobals();
    }
    expect(made).toBeLessThanOrEqual(count + 10);
  });

  it('forgets removed conversations', () => {
    const build = createChatListEntries();
    const first = build([group('a'), group('b')], getUser, NOW);
    build([group('b')], getUser, NOW);
    const third = build([group('a'), group('b')], getUser, NOW);
    expect(third[0]).not.toBe(first[0]);
  });
});

describe('list rules', () => {
  it('splits pinned entries off, both parts in list order', () => {
    const chats = [entry('a'), entry('p1', { pinned: true }), entry('b'), entry('p2', { pinned: true })];
    const { pinned, others } = splitPinned(chats);
    expect(pinned.map((c) => c.id)).toEqual(['p1', 'p2']);
    expect(others.map((c) => c.id)).toEqual(['a', 'b']);
  });

  it.each([
    { name: 'plain', chat: entry('a'), draft: undefined, expected: { alert: null, text: 'last-a' } },
    { name: 'mention', chat: entry('a', { mention: 'me' }), draft: undefined, expected: { alert: '[有人@我] ', text: 'last-a' } },
    { name: 'draft beats mention', chat: entry('a', { mention: 'me' }), draft: '写到一半', expected: { alert: '[草稿] ', text: '写到一半' } },
    { name: 'empty draft is no draft', chat: entry('a', { mention: 'me' }), draft: '', expected: { alert: '[有人@我] ', text: 'last-a' } },
    { name: 'draft on a plain row', chat: entry('a'), draft: '<b>x</b>', expected: { alert: '[草稿] ', text: '<b>x</b>' } },
  ])('summary: $name', ({ chat, draft, expected }) => {
    expect(summaryOf(chat, draft)).toEqual(expected);
  });

  it('badge counts hold each unread and the pinned sum', () => {
    const chats = [entry('a', { unread: 3 }), entry('p', { pinned: true, unread: 120 }), entry('q', { pinned: true, unread: 1 })];
    expect(listBadgeCounts(chats)).toEqual({ a: 3, p: 120, q: 1, 'pinned-sum': 121 });
  });

  it.each([
    { pinned: false, muted: false, labels: ['置顶会话', '消息免打扰'], actions: ['pinConversation', 'muteConversation'] },
    { pinned: true, muted: true, labels: ['取消置顶', '取消免打扰'], actions: ['unpinConversation', 'unmuteConversation'] },
    { pinned: true, muted: false, labels: ['取消置顶', '消息免打扰'], actions: ['unpinConversation', 'muteConversation'] },
  ])('row menu for pinned=$pinned muted=$muted', ({ pinned, muted, labels, actions }) => {
    const choices = rowMenuChoices({ pinned, muted });
    expect(choices.map((c) => c.label)).toEqual(labels);
    expect(choices.map((c) => c.action)).toEqual(actions);
  });
});

describe('stored collapsed flag', () => {
  function memoryStorage(initial: Record<string, string> = {}): Storage {
    const data = new Map(Object.entries(initial));
    return {
      get length() {
        return data.size;
      },
      clear: () => data.clear(),
      key: (i) => [...data.keys()][i] ?? null,
      getItem: (k) => data.get(k) ?? null,
      setItem: (k, v) => void data.set(k, v),
      removeItem: (k) => void data.delete(k),
    };
  }
  const broken = (): Storage => {
    throw new Error('storage disabled');
  };

  it.each([
    { stored: '1', collapsed: true },
    { stored: '0', collapsed: false },
    { stored: 'true', collapsed: false },
    { stored: undefined, collapsed: false },
  ])('reads $stored as collapsed=$collapsed', ({ stored, collapsed }) => {
    const storage = memoryStorage(stored === undefined ? {} : { [PINNED_COLLAPSED_KEY]: stored });
    expect(readPinnedCollapsed(() => storage)).toBe(collapsed);
  });

  it('writes "1" and "0", and ignores a storage that fails', () => {
    const storage = memoryStorage();
    writePinnedCollapsed(() => storage, true);
    expect(storage.getItem(PINNED_COLLAPSED_KEY)).toBe('1');
    writePinnedCollapsed(() => storage, false);
    expect(storage.getItem(PINNED_COLLAPSED_KEY)).toBe('0');
    expect(() => writePinnedCollapsed(broken, true)).not.toThrow();
    expect(readPinnedCollapsed(broken)).toBe(false);
  });
});
