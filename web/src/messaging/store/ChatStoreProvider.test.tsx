import { act, render, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatStoreProvider, OUTSIDE_PROVIDER_MESSAGE, useChatSelector, useChatSelectorWhile, useChatStore } from './ChatStoreProvider';
import { conv, user } from './fixtures.test-support';
import { fakeDeps, installFakeServer } from './runtime/fakes.test-support';

beforeEach(() => {
  installFakeServer({
    'GET /api/me': () => ({ user: user('me') }),
    'GET /api/friends': () => ({ friends: [user('u2', { remark: '老王', signature: null, email: 'w@x' })] }),
    'GET /api/conversations': () => ({
      conversations: [conv('c1', { unread: 2 }), conv('c2', { unread: 3, muted: true })],
    }),
  });
});

afterEach(() => vi.unstubAllGlobals());

// The signed-in session as the account module would give it.
const session = vi.hoisted(() => ({ token: 'tok-A' as string | null, signOut: () => undefined }));
vi.mock('../../account/AuthProvider', () => ({ useAuth: () => session }));

function mount(token: string) {
  session.token = token;
  const { deps, sockets } = fakeDeps();
  const wrapper = ({ children }: { children: ReactNode }) => <ChatStoreProvider deps={deps}>{children}</ChatStoreProvider>;
  return { ...renderHook(() => useChatStore(), { wrapper }), sockets };
}

describe('ChatStoreProvider', () => {
  it('fails outside a provider with its message', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => renderHook(() => useChatStore())).toThrow(OUTSIDE_PROVIDER_MESSAGE);
  });

  it('offers all 106 members, stable actions and the derived values after the first load', async () => {
    const { result } = mount('tok-A');
    const first = result.current;
    expect(Object.keys(first)).toHaveLength(106);
    await act(async () => undefined);
    const loaded = result.current;
    expect(loaded).not.toBe(first);
    expect(loaded.selectConversation).toBe(first.selectConversation);
    expect(loaded).toMatchObject({ ready: true, totalUnread: 5, pendingIncomingCount: 0, joinReqBadgeTotal: 0 });
    expect(loaded.me?.id).toBe('me');
    expect(loaded.getUser('u2')).toEqual({ id: 'u2', name: '老王', realName: 'name-u2', email: 'w@x', avatarColor: '#112233', online: false });
    expect(loaded.getUser('ghost')).toEqual({ id: 'ghost', name: '未知用户', avatarColor: '#646a73' });
  });

  it('a new token starts an empty store and disposes of the old socket', async () => {
    const { deps, sockets } = fakeDeps();
    const Probe = ({ seen }: { seen: (ready: boolean) => void }) => {
      seen(useChatStore().ready);
      return null;
    };
    const seen = vi.fn();
    const tree = (token: string) => {
      session.token = token;
      return (
        <ChatStoreProvider deps={deps}>
          <Probe seen={seen} />
        </ChatStoreProvider>
      );
    };
    const view = render(tree('tok-A'));
    await act(async () => undefined);
    expect(seen).toHaveBeenLastCalledWith(true);
    view.rerender(tree('tok-B'));
    expect(seen).toHaveBeenLastCalledWith(false);
    await act(async () => undefined);
    expect(sockets.map((socket) => [socket.token, socket.disposed])).toEqual([
      ['tok-A', true],
      ['tok-B', false],
    ]);
  });

  it('draws a view that picks members again only when one of them changes', async () => {
    const { deps, sockets, runFrame } = fakeDeps();
    session.token = 'tok-A';
    const drawn = vi.fn();
    const Probe = () => {
      const { momentsBadge } = useChatSelector((s) => ({ momentsBadge: s.momentsBadge }));
      drawn(momentsBadge);
      return null;
    };
    render(
      <ChatStoreProvider deps={deps}>
        <Probe />
      </ChatStoreProvider>,
    );
    await act(async () => undefined);
    drawn.mockClear();
    act(() => {
      sockets.at(-1)!.emit({ type: 'conversation.read', conversationId: 'c1', userId: 'u2', seq: 3 });
      runFrame();
    });
    expect(drawn).not.toHaveBeenCalled();
    act(() => {
      sockets.at(-1)!.emit({ type: 'moment.new', post: {} as never });
      runFrame();
    });
    expect(drawn.mock.calls).toEqual([[1]]);
  });

  it('keeps what a view that is not shown picked last, and picks afresh once it is shown', async () => {
    const { deps, sockets, runFrame } = fakeDeps();
    session.token = 'tok-A';
    const drawn = vi.fn();
    const Probe = ({ live }: { live: boolean }) => {
      const { momentsBadge } = useChatSelectorWhile(live, (s) => ({ momentsBadge: s.momentsBadge }));
      drawn(momentsBadge);
      return null;
    };
    const tree = (live: boolean) => (
      <ChatStoreProvider deps={deps}>
        <Probe live={live} />
      </ChatStoreProvider>
    );
    const view = render(tree(false));
    await act(async () => undefined);
    drawn.mockClear();
    act(() => {
      sockets.at(-1)!.emit({ type: 'moment.new', post: {} as never });
      runFrame();
    });
    expect(drawn).not.toHaveBeenCalled();
    view.rerender(tree(true));
    expect(drawn).toHaveBeenLastCalledWith(1);
  });
});
