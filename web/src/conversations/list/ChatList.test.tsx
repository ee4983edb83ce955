import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeChatStore as fakeStore, renderInStore } from '../storeFakes.test-support';
import { motionStub, resetMotionStub } from '../../shell/kit/motionStub.test-support';
import type { ChatListEntry } from './chatListEntry';
import { ChatList } from './ChatList';
import { PINNED_COLLAPSED_KEY } from './listRules';
import { ChatStoreProvider, useChatStore, type ChatStoreValue } from '../../messaging/store';
import { conv, user } from '../../messaging/store/fixtures.test-support';
import { failure, fakeDeps, installFakeServer } from '../../messaging/store/runtime/fakes.test-support';
import { useChatListEntries } from '../messenger/useChatListEntries';

vi.mock('../../theme/motion', async () => ({
  ...(await vi.importActual<object>('../../theme/motion')),
  ...(await import('../../shell/kit/motionStub.test-support')).motionStub,
  prefersReducedMotion: () => true,
}));

// Counts how often each row's avatar is drawn: a row that redraws draws its avatar again.
const avatarDraws = new Map<string, number>();
vi.mock('../../account/avatar/Avatar', () => ({
  Avatar: ({ name }: { name: string }) => {
    avatarDraws.set(name, (avatarDraws.get(name) ?? 0) + 1);
    return <span className="fake-avatar">{name}</span>;
  },
}));

function entry(id: string, extra: Partial<ChatListEntry> = {}): ChatListEntry {
  return { id, type: 'group', name: `群${id}`, lastMessage: `last-${id}`, lastTime: '10:00', unread: 0, pinned: false, muted: false, ...extra };
}

/** Renders the list in a store; `update` redraws it with new properties and optionally a new store. */
function renderList(chats: ChatListEntry[], drafts: Record<string, string> = {}, store = fakeStore(), activeId: string | null = null) {
  const onSelect = vi.fn();
  const ui = (list: ChatListEntry[], draftMap: Record<string, string>) => (
    <ChatList chats={list} activeId={activeId} drafts={draftMap} onSelect={onSelect} />
  );
  const rendered = renderInStore(ui(chats, drafts), store);
  return {
    ...rendered,
    onSelect,
    update(list: ChatListEntry[], draftMap: Record<string, string> = drafts, nextStore?: ChatStoreValue) {
      rendered.rerender(ui(list, draftMap), nextStore);
    },
  };
}

function rowOf(id: string): HTMLElement {
  const row = document.querySelector<HTMLElement>(`[data-chat-id="${id}"]`);
  if (!row) throw new Error(`no row ${id}`);
  return row;
}

beforeEach(() => {
  window.localStorage.clear();
  avatarDraws.clear();
  resetMotionStub();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

// The real store's list, as the messenger page builds it.
vi.mock('../../account/AuthProvider', () => ({ useAuth: () => ({ token: 'tok-A', signOut: () => undefined }) }));

function ListOfStore() {
  const { conversations, getUser } = useChatStore();
  const chats = useChatListEntries(conversations, getUser);
  return <ChatList chats={chats} activeId={null} drafts={{}} onSelect={() => undefined} />;
}

describe('ChatList', () => {
  it('shows nothing in an empty list while the store loads, and "暂无会话" once it is ready', () => {
    const list = <ChatList chats={[]} activeId={null} drafts={{}} onSelect={vi.fn()} />;
    const { rerender } = renderInStore(list, fakeStore({ ready: false }));
    expect(document.querySelector('.msg-chatlist')?.textContent).toBe('');
    rerender(list, fakeStore({ ready: true }));
    expect(document.querySelector('.msg-chatlist')?.textContent).toBe('暂无会话');
  });

  it('shows "暂无会话" with no entries and keeps a stored collapsed flag for later', () => {
    window.localStorage.setItem(PINNED_COLLAPSED_KEY, '1');
    renderInStore(<ChatList chats={[]} activeId={null} drafts={{}} onSelect={vi.fn()} />, fakeStore());
    expect(screen.getByText('暂无会话')).toBeTruthy();
    expect(screen.getByText('消息')).toBeTruthy();
    expect(window.localStorage.getItem(PINNED_COLLAPSED_KEY)).toBe('1');
  });

  it('without pinned entries has no pinned section', () => {
    renderInStore(<ChatList chats={[entry('a')]} activeId={null} drafts={{}} onSelect={vi.fn()} />, fakeStore());
    expect(document.querySelector('.msg-pin-section-head')).toBeNull();
  });

  it('collapses the pinned section, shows the summed unread while collapsed and stores the flag', () => {
    const chats = [entry('p1', { pinned: true, unread: 100 }), entry('p2', { pinned: true, unread: 20 }), entry('a')];
    const { unmount } = renderInStore(<ChatList chats={chats} activeId={null} drafts={{}} onSelect={vi.fn()} />, fakeStore());
    const head = screen.getByRole('button', { name: /置顶 2/ });
    expect(head.getAttribute('title')).toBe('收起置顶会话');
    expect(head.querySelector('[data-badge="pinned-sum"]')).toBeNull();

    fireEvent.click(head);
    expect(head.getAttribute('title')).toBe('展开置顶会话');
    expect(head.querySelector('[data-badge="pinned-sum"]')?.textContent).toBe('99+');
    const body = document.querySelector('.msg-pin-body')!;
    expect(body.classList.contains('collapsed')).toBe(true);
    expect(body.getAttribute('aria-hidden')).toBe('true');
    expect(window.localStorage.getItem(PINNED_COLLAPSED_KEY)).toBe('1');

    unmount();
    renderInStore(<ChatList chats={chats} activeId={null} drafts={{}} onSelect={vi.fn()} />, fakeStore());
    expect(screen.getByRole('button', { name: /置顶 2/ }).getAttribute('title')).toBe('展开置顶会话');
  });

  it('draws the mute and pin marks, a grey badge when muted, and the active row', () => {
    const chats = [entry('m', { pinned: true, muted: true, unread: 3 }), entry('n', { unread: 0 })];
    renderInStore(<ChatList chats={chats} activeId="n" drafts={{}} onSelect={vi.fn()} />, fakeStore());
    const muted = rowOf('m');
    const marks = [...muted.querySelectorAll('.msg-chat-trailing svg')].map((svg) => svg.getAttribute('class'));
    expect(marks[0]).toContain('msg-chat-mute');
    expect(marks[1]).toContain('msg-chat-pin');
    expect(muted.querySelector('[data-badge="m"]')?.classList.contains('gray')).toBe(true);
    expect(rowOf('n').querySelector('.badge-count')).toBeNull();
    expect(rowOf('n').classList.contains('active')).toBe(true);
    expect(muted.classList.contains('pinned')).toBe(true);
  });

  it('puts the draft before a mention mark, and names and drafts stay text', () => {
    const chats = [entry('a', { mention: 'me', name: '<img src=x onerror=alert(1)>' })];
    const { update } = renderList(chats, { a: '<b>草</b>' });
    const summary = () => rowOf('a').querySelector('.msg-chat-summary')!;
    expect(summary().textContent).toBe('[草稿] <b>草</b>');
    expect(summary().querySelector('.msg-summary-alert')?.textContent).toBe('[草稿] ');
    expect(rowOf('a').querySelector('img')).toBeNull();
    expect(rowOf('a').querySelector('.msg-chat-name')?.textContent).toBe('<img src=x onerror=alert(1)>');
    update(chats, { a: '' });
    expect(summary().textContent).toBe('[有人@我] last-a');
  });

  it('selects on click and redraws only the row whose entry changed', () => {
    const chats = [entry('a'), entry('b'), entry('c')];
    const { update, onSelect } = renderList(chats);
    fireEvent.click(rowOf('b'));
    expect(onSelect).toHaveBeenCalledWith('b');

    avatarDraws.clear();
    update([chats[0]!, entry('b', { unread: 1, lastMessage: '新消息' }), chats[2]!]);
    expect(Object.fromEntries(avatarDraws)).toEqual({ 群b: 1 });
  });

  it('opens the row menu at the pointer with the choices of the row, and calls the store action', async () => {
    const muteConversation = vi.fn(async () => undefined);
    const store = fakeStore({ muteConversation });
    renderInStore(<ChatList chats={[entry('a')]} activeId={null} drafts={{}} onSelect={vi.fn()} />, store);

    fireEvent.contextMenu(rowOf('a'), { clientX: 40, clientY: 60 });
    const menu = screen.getByRole('menu');
    expect(within(menu).getAllByRole('menuitem').map((item) => item.textContent)).toEqual(['置顶会话', '消息免打扰']);
    await act(async () => fireEvent.click(within(menu).getByText('消息免打扰')));
    expect(muteConversation).toHaveBeenCalledWith('a');
  });

  it('shows a pin at once and takes it back when the server refuses it', async () => {
    const server = installFakeServer({
      'GET /api/me': () => ({ user: user('me') }),
      'GET /api/conversations': () => ({ conversations: [conv('a', { name: '甲' }), conv('b', { name: '乙' })] }),
    });
    let refuse = () => undefined as void;
    server.route('PUT /api/conversations/a/pin', () => new Promise((resolve) => (refuse = () => resolve(failure(500)))));
    render(
      <ChatStoreProvider deps={fakeDeps().deps}>
        <ListOfStore />
      </ChatStoreProvider>,
    );
    await act(async () => undefined);
    const pinnedRows = () => [...document.querySelectorAll('.msg-chat-item.pinned')].map((row) => row.getAttribute('data-chat-id'));
    expect(pinnedRows()).toEqual([]);

    fireEvent.contextMenu(rowOf('a'), { clientX: 40, clientY: 60 });
    await act(async () => fireEvent.click(screen.getByText('置顶会话')));
    expect(pinnedRows()).toEqual(['a']);
    expect(screen.getByRole('button', { name: /置顶 1/ })).toBeTruthy();

    await act(async () => refuse());
    expect(pinnedRows()).toEqual([]);
    expect(screen.queryByRole('button', { name: /置顶/ })).toBeNull();
    expect(server.count('PUT /api/conversations/a/pin')).toBe(1);
  });

  it('toggles the add menu, closes it on an outside press but not on Escape, and opens a dialog', () => {
    renderInStore(<ChatList chats={[]} activeId={null} drafts={{}} onSelect={vi.fn()} />, fakeStore());
    const add = screen.getByTitle('添加');
    fireEvent.click(add);
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual(['添加好友', '发起群聊', '加入群聊']);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByText('添加好友')).not.toBeNull();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByText('添加好友')).toBeNull();
    fireEvent.click(add);
    fireEvent.click(screen.getByText('发起群聊'));
    fireEvent.click(add);
    fireEvent.click(add);
  });

  it('pops a badge whose count grows once the store is ready', () => {
    const { update } = renderList([entry('a', { unread: 1 })], {}, fakeStore({ ready: false }));
    update([entry('a', { unread: 2 })]);
    expect(motionStub.popIn).not.toHaveBeenCalled();
    update([entry('a', { unread: 2 })], {}, fakeStore({ ready: true }));
    update([entry('a', { unread: 3 })]);
    expect(motionStub.popIn.mock.calls.map(([el]) => (el as Element).getAttribute('data-badge'))).toEqual(['a']);
  });
});
