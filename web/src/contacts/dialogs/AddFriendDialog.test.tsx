import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeChatStore, ME_ID, renderInStore } from '../../conversations/storeFakes.test-support';
import { ApiError, type User } from '../../messaging/api';
import type { ChatStoreValue } from '../../messaging/store';
import { request, user } from '../../messaging/store/fixtures.test-support';
import { AddFriendDialog } from './AddFriendDialog';

vi.mock('../../theme/motion', async () => (await import('../../shell/kit/motionStub.test-support')).motionStub);
vi.mock('../../account/avatar/Avatar', () => ({
  Avatar: ({ name, ownName }: { name: string; ownName?: string }) => <span data-avatar={name} data-own-name={ownName} />,
}));

afterEach(cleanup);

const me = user(ME_ID, { name: '我', username: 'me', relation: 'none' });
const asker = user('u_ask', { name: '陈浩然', username: 'chen', email: 'chen@x.cn', relation: 'incoming' });
const stranger = user('u_new', { name: '周梦琪', username: 'zhou', relation: 'none' });

function storeWith(hits: User[], extra: Partial<ChatStoreValue> = {}): ChatStoreValue {
  return fakeChatStore({
    remarks: {},
    incoming: [],
    outgoing: [],
    searchUsers: vi.fn(async () => hits),
    sendFriendRequest: vi.fn(async () => ({ autoAccepted: false })) as unknown as ChatStoreValue['sendFriendRequest'],
    acceptRequest: vi.fn(async () => undefined),
    ...extra,
  });
}

async function searchFor(text: string) {
  fireEvent.change(screen.getByPlaceholderText('输入用户名或邮箱，回车搜索'), { target: { value: text } });
  await act(async () => {
    fireEvent.keyDown(screen.getByPlaceholderText('输入用户名或邮箱，回车搜索'), { key: 'Enter' });
  });
}

function row(userId: string): HTMLElement {
  const element = document.querySelector<HTMLElement>(`[data-user-id="${userId}"]`);
  if (!element) throw new Error(`no row for ${userId}`);
  return element;
}

describe('AddFriendDialog', () => {
  it('renders nothing while closed and guides before the first search', () => {
    const store = storeWith([]);
    const view = renderInStore(<AddFriendDialog open={false} onClose={vi.fn()} />, store);
    expect(document.body.textContent).toBe('');
    view.rerender(<AddFriendDialog open onClose={vi.fn()} />);
    expect(screen.getByText('按 用户名 / 邮箱 精确查找用户')).toBeTruthy();
    expect(screen.getByRole('button', { name: '搜索' })).toHaveProperty('disabled', true);
  });

  it('searches the trimmed text on Enter; myself shows "这是你自己" and no button', async () => {
    const store = storeWith([me]);
    renderInStore(<AddFriendDialog open onClose={vi.fn()} />, store);
    await searchFor('  me ');
    expect(store.searchUsers).toHaveBeenCalledWith('me');
    expect(within(row(ME_ID)).getByText('这是你自己')).toBeTruthy();
    expect(within(row(ME_ID)).queryByRole('button')).toBeNull();
  });

  it('accepts a request sent to me, and the row turns into "已是好友" once the store has the friend', async () => {
    const pending = request('r_ask', 'u_ask', ME_ID);
    const store = storeWith([asker], { incoming: [pending] });
    const view = renderInStore(<AddFriendDialog open onClose={vi.fn()} />, store);
    await searchFor('chen');
    expect(within(row('u_ask')).getByText('@chen · chen@x.cn')).toBeTruthy();
    await act(async () => {
      fireEvent.click(within(row('u_ask')).getByRole('button', { name: '同意' }));
    });
    expect(store.acceptRequest).toHaveBeenCalledWith('r_ask');

    view.rerender(<AddFriendDialog open onClose={vi.fn()} />, { ...store, incoming: [], friends: [asker] });
    expect(within(row('u_ask')).getByText('已是好友')).toBeTruthy();
  });

  it('cannot accept when the request is not in the store', async () => {
    renderInStore(<AddFriendDialog open onClose={vi.fn()} />, storeWith([asker]));
    await searchFor('chen');
    expect(within(row('u_ask')).getByRole('button', { name: '同意' })).toHaveProperty('disabled', true);
  });

  it('adds a stranger without a message; a failure stays on its row with the server message', async () => {
    const store = storeWith([stranger], {
      sendFriendRequest: vi.fn(async () => {
        throw new ApiError(403, 'FORBIDDEN', '对方拒绝添加好友');
      }),
    });
    renderInStore(<AddFriendDialog open onClose={vi.fn()} />, store);
    await searchFor('zhou');
    await act(async () => {
      fireEvent.click(within(row('u_new')).getByRole('button', { name: '添加' }));
    });
    expect(store.sendFriendRequest).toHaveBeenCalledWith('u_new');
    expect(within(row('u_new')).getByText('对方拒绝添加好友')).toBeTruthy();
  });

  it('shows a remark with the real name, and a sent request as "已发送"', async () => {
    const store = storeWith([stranger], {
      remarks: { u_new: '小周' },
      outgoing: [request('r_out', ME_ID, 'u_new')],
    });
    renderInStore(<AddFriendDialog open onClose={vi.fn()} />, store);
    await searchFor('zhou');
    expect(within(row('u_new')).getByText('小周（周梦琪）')).toBeTruthy();
    const avatar = row('u_new').querySelector('[data-avatar]');
    expect([avatar?.getAttribute('data-avatar'), avatar?.getAttribute('data-own-name')]).toEqual(['小周', '周梦琪']);
    expect(within(row('u_new')).getByText('已发送')).toBeTruthy();
  });

  it('shows the searching state, then the empty result, and a failure instead of rows', async () => {
    let finish!: (users: User[]) => void;
    const searchUsers = vi
      .fn<(text: string) => Promise<User[]>>()
      .mockImplementationOnce(() => new Promise((resolve) => (finish = resolve)))
      .mockRejectedValueOnce(new TypeError('down'));
    renderInStore(<AddFriendDialog open onClose={vi.fn()} />, storeWith([], { searchUsers }));
    await searchFor('nobody');
    expect(screen.getByRole('button', { name: '搜索中…' })).toHaveProperty('disabled', true);
    await act(async () => finish([]));
    expect(screen.getByText('未找到匹配的用户')).toBeTruthy();
    await searchFor('again');
    await waitFor(() => expect(screen.getByText('搜索失败，请稍后重试')).toBeTruthy());
  });
});
