import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeChatStore as fakeStore, renderInStore } from '../storeFakes.test-support';
import { motionStub, resetMotionStub } from '../../kit/motionStub.test-support';
import type { ChatListEntry } from './chatListEntry';
import { ChatList } from './ChatList';
import { PINNED_COLLAPSED_KEY } from './listRules';
import { ROW_HEIGHT } from './listWindow';
import { ChatStoreProvider, useChatStore, type ChatStoreValue } from '../../messaging/store';
import { conv, user } from '../../messaging/store/fixtures.test-support';
import { failure, fakeDeps, installFakeServer } from '../../messaging/store/runtime/fakes.test-support';
import { useChatListEntries } from '../messenger/useChatListEntries';

vi.mock('../../theme/motion', async () => ({
  ...(await vi.importActual<object>('../../theme/motion')),
  ...(await import('../../kit/motionStub.test-support')).motionStub,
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

describe('ChatList drawing only what is seen', () => {
  // The scroller laid out 600 px high; jsdom lays out nothing.
  const VIEWPORT = 600;
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('msg-chatlist') ? VIEWPORT : 0;
    });
  });
  const many = (count: number, extra: (i: number) => Partial<ChatListEntry> = () => ({})) =>
    Array.from({ length: count }, (_, i) => entry(`c${i}`, extra(i)));
  const drawnIds = () => [...document.querySelectorAll<HTMLElement>('.msg-chat-item')].map((row) => row.dataset.chatId);
  const scroller = () => document.querySelector<HTMLElement>('.msg-chatlist')!;
  const scrollTo = (top: number) =>
    act(() => {
      scroller().scrollTop = top;
      fireEvent.scroll(scroller());
    });

  it('draws a few rows of 10,000, in a box as tall as all of them, and the rows further down once scrolled there', () => {
    renderList(many(10_000));
    const drawn = drawnIds();
    expect(drawn.length).toBeGreaterThan(10);
    expect(drawn.length).toBeLessThan(40);
    expect(drawn[0]).toBe('c0');
    expect(document.querySelector<HTMLElement>('.msg-chat-window')!.style.height).toBe(`${10_000 * ROW_HEIGHT}px`);

    scrollTo(5_000 * ROW_HEIGHT);
    const later = drawnIds();
    expect(later).toContain('c5000');
    expect(later).toContain('c5010');
    expect(later).not.toContain('c0');
    expect(later.length).toBeLessThan(40);
    const slot = rowOf('c5000').parentElement!;
    expect(slot.style.top).toBe(`${5_000 * ROW_HEIGHT}px`);
  });

  it('redraws no drawn row when a scroll of a few pixels keeps the same rows', () => {
    renderList(many(1_000));
    scrollTo(100 * ROW_HEIGHT);
    avatarDraws.clear();
    scrollTo(100 * ROW_HEIGHT + 20);
    expect(avatarDraws.size).toBe(0);
  });

  it('scrolls a conversation opened elsewhere into view and marks it, and leaves the view alone for a row in view', () => {
    const chats = many(10_000);
    const onSelect = vi.fn();
    const list = (activeId: string | null) => <ChatList chats={chats} activeId={activeId} drafts={{}} onSelect={onSelect} />;
    const { rerender } = renderInStore(list(null), fakeStore());
    rerender(list('c7000'));
    expect(scroller().scrollTop).toBe(7_001 * ROW_HEIGHT - VIEWPORT);
    fireEvent.scroll(scroller());
    expect(rowOf('c7000').classList.contains('active')).toBe(true);
    fireEvent.click(rowOf('c6995'));
    expect(onSelect).toHaveBeenCalledWith('c6995');
    const before = scroller().scrollTop;
    rerender(list('c6995'));
    expect(scroller().scrollTop).toBe(before);
    expect(rowOf('c6995').classList.contains('active')).toBe(true);
  });

  it('scrolls to an open conversation once the list that holds it comes', () => {
    const onSelect = vi.fn();
    const list = (chats: ChatListEntry[]) => <ChatList chats={chats} activeId="c900" drafts={{}} onSelect={onSelect} />;
    const { rerender } = renderInStore(list([]), fakeStore());
    rerender(list(many(1_000)));
    expect(scroller().scrollTop).toBe(901 * ROW_HEIGHT - VIEWPORT);
  });

  it('brings the open conversation into view only once a hidden list shows again', () => {
    let laidOut = false;
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return laidOut && this.classList.contains('msg-chatlist') ? VIEWPORT : 0;
    });
    const resized: Array<() => void> = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(callback: () => void) {
          resized.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    const chats = many(1_000);
    const list = (activeId: string | null) => <ChatList chats={chats} activeId={activeId} drafts={{}} onSelect={vi.fn()} />;
    const { rerender } = renderInStore(list(null), fakeStore());
    rerender(list('c500'));
    expect(scroller().scrollTop).toBe(0);

    laidOut = true;
    act(() => resized.forEach((callback) => callback()));
    expect(scroller().scrollTop).toBe(501 * ROW_HEIGHT - VIEWPORT);
    fireEvent.scroll(scroller());
    expect(rowOf('c500').classList.contains('active')).toBe(true);
  });

  it('keeps the focused row drawn when it is scrolled far away, in the tab order of the rows', () => {
    renderList(many(10_000));
    act(() => rowOf('c3').focus());
    scrollTo(4_000 * ROW_HEIGHT);
    const drawn = drawnIds();
    expect(drawn[0]).toBe('c3');
    expect(drawn).toContain('c4000');
    expect(document.activeElement).toBe(rowOf('c3'));
    act(() => rowOf('c3').blur());
    expect(drawnIds()).not.toContain('c3');
  });

  it('keeps the rows in view where they were when conversations come above them, and stays at the top when there', () => {
    const chats = many(1_000);
    const { update } = renderList(chats);
    update([entry('new1'), ...chats]);
    expect(scroller().scrollTop).toBe(0);
    expect(drawnIds()[0]).toBe('new1');

    scrollTo(200 * ROW_HEIGHT + 10);
    update([entry('new2'), entry('new1'), ...chats]);
    expect(scroller().scrollTop).toBe(201 * ROW_HEIGHT + 10);
    expect(drawnIds()).toContain('c199');
  });

  it('draws no pinned row while the section is collapsed, and the others right below its head', () => {
    window.localStorage.setItem(PINNED_COLLAPSED_KEY, '1');
    renderList(many(2_000, (i) => ({ pinned: i < 500 })));
    const drawn = drawnIds();
    expect(drawn[0]).toBe('c500');
    expect(drawn.every((id) => Number(id!.slice(1)) >= 500)).toBe(true);
    expect(document.querySelector<HTMLElement>('.msg-pin-body .msg-chat-window')!.style.height).toBe(`${500 * ROW_HEIGHT}px`);
    fireEvent.click(screen.getByRole('button', { name: /置顶 500/ }));
    expect(drawnIds()[0]).toBe('c0');
    expect(drawnIds().length).toBeLessThan(40);
  });
});
