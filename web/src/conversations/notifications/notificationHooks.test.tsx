import { act, cleanup, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { WsEvent, WsEventListener } from '../../messaging';
import { ChatStoreContext, type ChatStoreValue } from '../../messaging/store';
import { conv, msg, user } from '../../messaging/store/fixtures.test-support';
import { renderInLiveStore } from '../../messaging/store/liveStore.test-support';
import { fakeChatStore } from '../storeFakes.test-support';
import { useMessageNotifications } from './useMessageNotifications';
import { useUnreadBadge } from './useUnreadBadge';

const notify = vi.hoisted(() => ({
  requestNotifyPermission: vi.fn(async () => true),
  showNotification: vi.fn(async (_title: string, _body: string, _tag?: string) => undefined),
}));
vi.mock('./notify', () => notify);
const host = vi.hoisted(() => ({ desktop: true, invoke: vi.fn(async (_cmd: string, _args: unknown) => null as unknown) }));
vi.mock('../../theme/platform', () => ({
  get isDesktopHost() {
    return host.desktop;
  },
}));
vi.mock('../../host/core', () => ({ invoke: host.invoke }));
vi.mock('../../account/AuthProvider', () => ({ useAuth: () => ({ token: 'tok-A', signOut: () => undefined }) }));

beforeEach(() => {
  host.desktop = true;
  host.invoke.mockReset().mockResolvedValue(null);
  notify.showNotification.mockReset();
  notify.requestNotifyPermission.mockClear();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function liveStore(overrides: Partial<ChatStoreValue> = {}) {
  const listeners = new Set<WsEventListener>();
  const store = fakeChatStore({
    blocks: [],
    onWsEvent: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    ...overrides,
  });
  return { store, listeners, emit: (event: WsEvent) => listeners.forEach((listener) => listener(event)) };
}

const newMessage = (senderId: string, text: string, convId = 'c_chen'): WsEvent => ({
  type: 'message.new',
  message: msg(`m_${text}`, 1, { senderId, text, conversationId: convId }),
  conversation: conv(convId),
});

function focusPage(visible: boolean, focused: boolean) {
  vi.spyOn(document, 'visibilityState', 'get').mockReturnValue(visible ? 'visible' : 'hidden');
  vi.spyOn(document, 'hasFocus').mockReturnValue(focused);
}

describe('useMessageNotifications', () => {
  const mount = (store: ChatStoreValue) =>
    renderHook(() => useMessageNotifications(), {
      wrapper: ({ children }: { children: ReactNode }) => (
        <ChatStoreContext.Provider value={store}>{children}</ChatStoreContext.Provider>
      ),
    });

  it('asks for permission once on mount', () => {
    const { store } = liveStore();
    const { rerender } = mount(store);
    rerender();
    expect(notify.requestNotifyPermission).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['minimised or hidden', false, false, true],
    ['visible but in the background', true, false, true],
    ['visible and focused', true, true, false],
  ])('a message while the window is %s', (_case, visible, focused, shown) => {
    const { store, emit } = liveStore();
    mount(store);
    focusPage(visible, focused);
    emit(newMessage('u_chen', '下午开会'));
    expect(notify.showNotification).toHaveBeenCalledTimes(shown ? 1 : 0);
  });

  it('skips my own messages and blocked senders, and ignores other events', () => {
    const { store, emit } = liveStore({ blocks: ['u_zhou'], friends: [user('u_chen', { name: '陈浩然' })] });
    mount(store);
    focusPage(false, false);
    emit(newMessage('u_me', '我发的'));
    emit(newMessage('u_zhou', '被拉黑'));
    emit({ type: 'typing', conversationId: 'c_chen', userId: 'u_chen' });
    expect(notify.showNotification).not.toHaveBeenCalled();
    emit(newMessage('u_chen', '你好'));
    expect(notify.showNotification).toHaveBeenCalledWith('陈浩然', '你好', 'c_chen');
  });

  it('leaves its host undrawn by news of users, and names the sender as known when the message comes', async () => {
    let drawn = 0;
    const Host = () => {
      drawn += 1;
      useMessageNotifications();
      return null;
    };
    const { socket, runFrame } = await renderInLiveStore(<Host />, {
      'GET /api/me': () => ({ user: user('u_me') }),
      'GET /api/friends': () => ({ friends: [user('u_chen', { name: '陈浩然' })] }),
      'GET /api/conversations': () => ({ conversations: [conv('c_chen', { peer: user('u_chen') })] }),
    });
    const before = drawn;
    act(() => {
      socket().emit({ type: 'presence', userId: 'u_chen', online: true });
      socket().emit({ type: 'user.updated', user: user('u_chen', { name: '陈总' }) });
      runFrame();
    });
    expect(drawn).toBe(before);
    focusPage(false, false);
    act(() => socket().emit(newMessage('u_chen', '你好')));
    expect(notify.showNotification).toHaveBeenCalledWith('陈总', '你好', 'c_chen');
  });

  it('renews the subscription when the block list changes and leaves when unmounted', () => {
    const { store, emit, listeners } = liveStore();
    const holder = { current: store };
    const view = renderHook(() => useMessageNotifications(), {
      wrapper: ({ children }: { children: ReactNode }) => (
        <ChatStoreContext.Provider value={holder.current}>{children}</ChatStoreContext.Provider>
      ),
    });
    focusPage(false, false);
    holder.current = { ...store, blocks: ['u_chen'] };
    view.rerender();
    expect(listeners.size).toBe(1);
    emit(newMessage('u_chen', '拉黑之后'));
    expect(notify.showNotification).not.toHaveBeenCalled();
    view.unmount();
    expect(listeners.size).toBe(0);
  });
});

describe('a flood of messages', () => {
  const friends = [user('u_chen', { name: '陈浩然' }), user('u_zhou', { name: '周梦琪' })];
  /** When (ms), into which conversation, from whom, what. */
  type Arrival = [number, string, string, string];
  /** When (ms), title, body, tag. */
  type Shown = [number, string, string, string];

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function mountAt(arrivals: Arrival[]) {
    const { store, emit } = liveStore({ friends });
    const view = renderHook(() => useMessageNotifications(), {
      wrapper: ({ children }: { children: ReactNode }) => (
        <ChatStoreContext.Provider value={store}>{children}</ChatStoreContext.Provider>
      ),
    });
    focusPage(false, false);
    const start = Date.now();
    const shown: Shown[] = [];
    notify.showNotification.mockImplementation(async (title, body, tag) => {
      shown.push([Date.now() - start, title, body, tag ?? '']);
    });
    for (const [at, convId, senderId, text] of arrivals) {
      vi.advanceTimersByTime(at - (Date.now() - start));
      emit(newMessage(senderId, text, convId));
    }
    return { view, shown };
  }

  it.each<[string, Arrival[], Shown[]]>([
    ['a single message shows at once, tagged with its conversation', [[0, 'c_chen', 'u_chen', '你好']], [[0, '陈浩然', '你好', 'c_chen']]],
    [
      'a burst shows its first at once and its newest when the second ends',
      [
        [0, 'c_chen', 'u_chen', '一'],
        [10, 'c_chen', 'u_chen', '二'],
        [990, 'c_chen', 'u_chen', '三'],
      ],
      [
        [0, '陈浩然', '一', 'c_chen'],
        [1_000, '陈浩然', '三', 'c_chen'],
      ],
    ],
    [
      'a steady stream shows one a second, then the next message at once again',
      [
        [0, 'c_chen', 'u_chen', '一'],
        [500, 'c_chen', 'u_chen', '二'],
        [1_500, 'c_chen', 'u_chen', '三'],
        [3_000, 'c_chen', 'u_chen', '四'],
      ],
      [
        [0, '陈浩然', '一', 'c_chen'],
        [1_000, '陈浩然', '二', 'c_chen'],
        [2_000, '陈浩然', '三', 'c_chen'],
        [3_000, '陈浩然', '四', 'c_chen'],
      ],
    ],
    [
      'two conversations are held back each on its own',
      [
        [0, 'c_chen', 'u_chen', '一'],
        [0, 'c_zhou', 'u_zhou', '甲'],
        [100, 'c_chen', 'u_chen', '二'],
        [200, 'c_zhou', 'u_zhou', '乙'],
      ],
      [
        [0, '陈浩然', '一', 'c_chen'],
        [0, '周梦琪', '甲', 'c_zhou'],
        [1_000, '陈浩然', '二', 'c_chen'],
        [1_000, '周梦琪', '乙', 'c_zhou'],
      ],
    ],
  ])('%s', (_case, arrivals, expected) => {
    const { shown } = mountAt(arrivals);
    vi.advanceTimersByTime(5_000);
    expect(shown).toEqual(expected);
  });

  it('shows 2,000 messages into one conversation as one now and the newest a second later', () => {
    const arrivals = Array.from({ length: 2_000 }, (_, k): Arrival => [0, 'c_chen', 'u_chen', `第 ${k + 1} 条`]);
    const { shown } = mountAt(arrivals);
    vi.advanceTimersByTime(5_000);
    expect(shown).toEqual([
      [0, '陈浩然', '第 1 条', 'c_chen'],
      [1_000, '陈浩然', '第 2000 条', 'c_chen'],
    ]);
  });

  it('drops what waits when unmounted', () => {
    const { view, shown } = mountAt([
      [0, 'c_chen', 'u_chen', '一'],
      [10, 'c_chen', 'u_chen', '二'],
    ]);
    view.unmount();
    vi.advanceTimersByTime(5_000);
    expect(shown.map(([, , body]) => body)).toEqual(['一']);
  });
});

describe('useUnreadBadge', () => {
  const badgeCalls = () => host.invoke.mock.calls.map(([cmd, args]) => `${cmd} ${JSON.stringify(args)}`);

  it('sends the first count, every change once, and 0 when unmounted', () => {
    const { rerender, unmount } = renderHook(({ count }) => useUnreadBadge(count), { initialProps: { count: 0 } });
    rerender({ count: 3 });
    rerender({ count: 3 });
    rerender({ count: 5 });
    rerender({ count: 0 });
    unmount();
    expect(badgeCalls()).toEqual([
      'set_unread_badge {"count":0}',
      'set_unread_badge {"count":3}',
      'set_unread_badge {"count":5}',
      'set_unread_badge {"count":0}',
      'set_unread_badge {"count":0}',
    ]);
  });

  it('sends the host a whole number, whatever count it is given', () => {
    const { rerender, unmount } = renderHook(({ count }) => useUnreadBadge(count), { initialProps: { count: 4 } });
    rerender({ count: '99' as unknown as number });
    rerender({ count: Number.NaN });
    rerender({ count: 7 });
    unmount();
    expect(badgeCalls()).toEqual([
      'set_unread_badge {"count":4}',
      'set_unread_badge {"count":0}',
      'set_unread_badge {"count":7}',
      'set_unread_badge {"count":0}',
    ]);
  });

  it('ignores a refused command', async () => {
    host.invoke.mockRejectedValue('no tray');
    const { rerender, unmount } = renderHook(({ count }) => useUnreadBadge(count), { initialProps: { count: 2 } });
    await act(async () => rerender({ count: 4 }));
    unmount();
    expect(host.invoke).toHaveBeenCalledTimes(3);
  });

  it('sends nothing in a plain browser', () => {
    host.desktop = false;
    const { rerender, unmount } = renderHook(({ count }) => useUnreadBadge(count), { initialProps: { count: 2 } });
    rerender({ count: 7 });
    unmount();
    expect(host.invoke).not.toHaveBeenCalled();
  });
});
