import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { WsEvent } from '../../messaging/events';
import { ChatStoreContext } from '../../messaging/store';
import { fakeStore } from '../../messaging/store/fakeStore.test-support';
import type { ModuleKey } from '../../navigation';
import { DiscussionProviderWith } from './DiscussionProvider';
import { deferred, fakeWorld, GUEST, HOST, settle, type FakeWorld } from './fakes.test-support';
import { useDiscussion } from './useDiscussion';

function RoomProbe() {
  const discussion = useDiscussion();
  return (
    <div>
      <span data-testid="room">{discussion.room?.title ?? '无'}</span>
      <span data-testid="people">{discussion.participants.map((person) => person.name).join(',')}</span>
      <span data-testid="screen">{discussion.screenOn ? '共享中' : '未共享'}</span>
      <button type="button" onClick={() => void discussion.join('d1')}>
        进入
      </button>
      <button type="button" onClick={() => void discussion.toggleScreen()}>
        共享
      </button>
    </div>
  );
}

interface Mounted {
  world: FakeWorld;
  push(event: WsEvent): void;
  navigate: ReturnType<typeof vi.fn>;
  rerender(activeModule: ModuleKey): void;
  unmount(): void;
  prefetch: ReturnType<typeof vi.fn>;
}

function mount(options: { activeModule?: ModuleKey; inDesktopHost?: boolean; listen?: () => Promise<() => void> } = {}): Mounted {
  const world = fakeWorld();
  const listeners = new Set<(event: WsEvent) => void>();
  const store = fakeStore({
    onWsEvent: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  });
  const navigate = vi.fn();
  const prefetch = vi.fn();
  const tree = (activeModule: ModuleKey) => (
    <ChatStoreContext.Provider value={store}>
      <DiscussionProviderWith
        onNavigate={navigate}
        activeModule={activeModule}
        makeDeps={(context) => ({ ...world.deps, ...context })}
        inDesktopHost={options.inDesktopHost ?? false}
        listenToShareStop={options.listen ?? (async () => () => undefined)}
        prefetchIceServers={prefetch}
      >
        <RoomProbe />
      </DiscussionProviderWith>
    </ChatStoreContext.Provider>
  );
  const rendered = render(tree(options.activeModule ?? 'discussion'));
  return {
    world,
    navigate,
    prefetch,
    push: (event) => act(() => listeners.forEach((listener) => listener(event))),
    rerender: (activeModule) => rendered.rerender(tree(activeModule)),
    unmount: rendered.unmount,
  };
}

async function enterRoom(mounted: Mounted): Promise<void> {
  fireEvent.click(screen.getByRole('button', { name: '进入' }));
  await act(settle);
}

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('DiscussionProvider', () => {
  it('refuses the hook outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => render(<RoomProbe />)).toThrow('useDiscussion 必须在 <DiscussionProvider> 内使用');
  });

  it('prefetches the ICE servers, joins through the context and shows the discussion module', async () => {
    const mounted = mount();
    expect(mounted.prefetch).toHaveBeenCalledTimes(1);
    await enterRoom(mounted);
    expect(mounted.navigate).toHaveBeenCalledWith('discussion');
    expect(screen.getByTestId('room').textContent).toBe('房间 d1');
    mounted.push({ type: 'discussion.member-joined', discussionId: 'd1', user: GUEST });
    expect(screen.getByTestId('people').textContent).toBe(`${HOST.name},${GUEST.name}`);
  });

  it('offers the way back and out of the room while another module is shown', async () => {
    const mounted = mount({ activeModule: 'messenger' });
    expect(screen.queryByTitle('返回讨论')).toBeNull();
    await enterRoom(mounted);
    mounted.navigate.mockClear();
    fireEvent.click(screen.getByTitle('返回讨论'));
    expect(mounted.navigate).toHaveBeenCalledWith('discussion');
    expect(screen.getByTitle('返回讨论').textContent).toBe('房间 d1');

    mounted.rerender('discussion');
    expect(screen.queryByTitle('返回讨论')).toBeNull();
    mounted.rerender('contacts');
    fireEvent.click(screen.getByTitle('离开'));
    await act(settle);
    expect(mounted.world.api.apiLeaveDiscussion).toHaveBeenCalledWith('d1');
    expect(screen.queryByTitle('返回讨论')).toBeNull();
  });

  it('shows an invitation until it is ignored, and joins the invited room', async () => {
    const mounted = mount();
    mounted.push({ type: 'discussion.invite', discussion: { id: 'd5', title: '周会' }, from: HOST });
    const toast = screen.getByRole('alertdialog', { name: '讨论邀请' });
    expect(toast.textContent).toContain(`${HOST.name} 邀请你加入讨论`);
    expect(toast.textContent).toContain('周会');
    fireEvent.click(screen.getByRole('button', { name: '忽略' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();

    mounted.push({ type: 'discussion.invite', discussion: { id: 'd5', title: '周会' }, from: HOST });
    fireEvent.click(screen.getByRole('button', { name: '加入' }));
    await act(settle);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(mounted.world.api.apiJoinDiscussion).toHaveBeenCalledWith('d5');
    expect(screen.getByTestId('room').textContent).toBe('房间 d5');
  });

  it('stops the share on the overlay window\'s request and unsubscribes on unmount', async () => {
    let onStop: () => void = () => undefined;
    const unlisten = vi.fn();
    const mounted = mount({
      inDesktopHost: true,
      listen: vi.fn(async (handler: () => void) => {
        onStop = handler;
        return unlisten;
      }) as never,
    });
    await enterRoom(mounted);
    const { world } = mounted;
    fireEvent.click(screen.getByRole('button', { name: '共享' }));
    await act(settle);
    expect(screen.getByTestId('screen').textContent).toBe('共享中');
    act(() => onStop());
    expect(screen.getByTestId('screen').textContent).toBe('未共享');
    expect(world.closeShareOverlay).toHaveBeenCalled();
    expect(world.tracks[1]!.readyState).toBe('ended');
    mounted.unmount();
    expect(unlisten).toHaveBeenCalledTimes(1);
    expect(world.connections[0]!.closed).toBe(true);
    expect(world.api.apiLeaveDiscussion).not.toHaveBeenCalled();
  });

  it('removes a share:stop subscription that completes only after unmounting', async () => {
    const subscribed = deferred<() => void>();
    const unlisten = vi.fn();
    const mounted = mount({ inDesktopHost: true, listen: () => subscribed.promise });
    mounted.unmount();
    subscribed.resolve(unlisten);
    await settle();
    expect(unlisten).toHaveBeenCalledTimes(1);
  });
});
