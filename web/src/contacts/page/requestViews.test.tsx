import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../messaging/api';
import type { GroupNotice } from '../../messaging/store';
import { at, request, user } from '../../messaging/store/fixtures.test-support';
import { fakeChatStore, ME_ID, renderInStore } from '../../conversations/storeFakes.test-support';
import { GroupNoticesView } from './GroupNoticesView';
import { NewFriendsView } from './NewFriendsView';

vi.mock('../../theme/motion', async () => ({
  ...(await vi.importActual<object>('../../theme/motion')),
  ...(await import('../../kit/motionStub.test-support')).motionStub,
  prefersReducedMotion: () => true,
}));

vi.mock('../../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));

afterEach(cleanup);

const rowOf = (text: string) => screen.getByText(text).closest('.ct-request-row') as HTMLElement;

describe('NewFriendsView', () => {
  it('offers the action that fits each found user', async () => {
    const found = [
      user(ME_ID, { name: '我' }),
      user('u_friend', { name: '老朋友' }),
      user('u_sent', { name: '已申请' }),
      user('u_asking', { name: '想加我' }),
      user('u_new', { name: '陌生人' }),
    ];
    const store = fakeChatStore({
      friends: [found[1]!],
      incoming: [request('fr_in', 'u_asking', ME_ID)],
      outgoing: [request('fr_out', ME_ID, 'u_sent')],
      searchUsers: vi.fn(async () => found),
      sendFriendRequest: vi.fn(async () => ({ accepted: false }) as never),
      acceptRequest: vi.fn(async () => undefined),
    });
    renderInStore(<NewFriendsView />, store);
    const field = screen.getByPlaceholderText('输入用户名 / 邮箱，回车搜索');
    fireEvent.change(field, { target: { value: ' 人 ' } });
    await act(async () => {
      fireEvent.keyDown(field, { key: 'Enter' });
    });
    expect(store.searchUsers).toHaveBeenCalledWith('人');
    const results = screen.getByText('搜索结果').parentElement!;
    const action = (name: string) => rowOf(name).querySelector('.ct-request-actions')?.textContent;
    expect(['我', '老朋友', '已申请', '想加我', '陌生人'].map(action)).toEqual([
      '这是你自己',
      '已是好友',
      '已发送',
      '同意',
      '添加好友',
    ]);
    expect(results.contains(rowOf('想加我'))).toBe(true);

    await act(async () => {
      fireEvent.click(rowOf('陌生人').querySelector('button')!);
    });
    expect(store.sendFriendRequest).toHaveBeenCalledExactlyOnceWith('u_new');

    fireEvent.change(field, { target: { value: '' } });
    expect(screen.queryByText('搜索结果')).toBeNull();
  });

  it('keeps a received request whose accepting failed, with the server message under it', async () => {
    const store = fakeChatStore({
      incoming: [{ ...request('fr1', 'u_a', ME_ID), message: '我是小王' }],
      outgoing: [],
      acceptRequest: vi.fn(async () => {
        throw new ApiError(409, 'CONFLICT', '申请已失效');
      }),
    });
    renderInStore(<NewFriendsView />, store);
    expect(screen.getByText('收到的申请（1）')).toBeTruthy();
    expect(screen.getByText('附言：我是小王')).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: '同意' }));
    });
    expect(store.acceptRequest).toHaveBeenCalledWith('fr1');
    expect(screen.getByText('申请已失效')).toBeTruthy();
    expect(screen.getByRole('button', { name: '同意' })).toHaveProperty('disabled', false);
  });
});

describe('GroupNoticesView', () => {
  it('offers a retry when nothing could be loaded, and shows the notices once loaded', async () => {
    let fail = true;
    const loadGroupNotices = vi.fn(async () => {
      if (fail) throw new ApiError(0, 'NETWORK_ERROR', '无法连接');
    });
    const store = fakeChatStore({ groupNotices: null, loadGroupNotices, remarks: {} });
    const view = renderInStore(<GroupNoticesView />, store);
    await act(async () => undefined);
    expect(screen.getByText('加载失败，请检查网络后重试')).toBeTruthy();

    fail = false;
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: '重试' }));
    });
    expect(loadGroupNotices).toHaveBeenCalledTimes(2);

    const notice: GroupNotice = {
      id: 'jr1',
      conversationId: 'c_g',
      user: user('u_a', { name: '小王' }),
      message: '想加入',
      createdAt: at(5),
      conversation: { id: 'c_g', name: '设计群' },
    };
    const approveJoinRequest = vi.fn(async () => undefined);
    view.rerender(<GroupNoticesView />, { ...store, groupNotices: [notice], approveJoinRequest });
    expect(screen.getByText('入群申请（1）')).toBeTruthy();
    expect(screen.getByText('附言：想加入')).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: '同意' }));
    });
    expect(approveJoinRequest).toHaveBeenCalledExactlyOnceWith('c_g', 'jr1');
  });
});

describe('the reject buttons', () => {
  const notice = (id: string, name: string): GroupNotice => ({
    id,
    conversationId: `c_${id}`,
    user: user(`u_${id}`, { name }),
    createdAt: at(5),
    conversation: { id: `c_${id}`, name: '设计群' },
  });
  // Each view with two rows, "甲" and "乙", and the store action its reject button calls.
  const views = [
    {
      view: 'NewFriendsView',
      render: (declined: () => Promise<void>) =>
        renderInStore(
          <NewFriendsView />,
          fakeChatStore({
            incoming: [
              { ...request('r1', 'u_r1', ME_ID), from: user('u_r1', { name: '甲' }) },
              { ...request('r2', 'u_r2', ME_ID), from: user('u_r2', { name: '乙' }) },
            ],
            outgoing: [],
            declineRequest: declined,
            acceptRequest: vi.fn(async () => undefined),
          }),
        ),
      declinedWith: ['r2'],
    },
    {
      view: 'GroupNoticesView',
      render: (declined: () => Promise<void>) =>
        renderInStore(
          <GroupNoticesView />,
          fakeChatStore({
            groupNotices: [notice('r1', '甲'), notice('r2', '乙')],
            remarks: {},
            loadGroupNotices: vi.fn(async () => undefined),
            declineJoinRequest: declined,
            approveJoinRequest: vi.fn(async () => undefined),
          }),
        ),
      declinedWith: ['c_r2', 'r2'],
    },
  ];

  it.each(views)('$view: rejects that request, busy meanwhile, and keeps a row whose rejecting failed', async (view) => {
    let answer: (failure?: unknown) => void = () => undefined;
    const declined = vi.fn(
      () => new Promise<void>((resolve, reject) => (answer = (failure) => (failure ? reject(failure) : resolve()))),
    );
    view.render(declined);
    const buttons = (name: string) => [...rowOf(name).querySelectorAll('button')] as HTMLButtonElement[];
    const reject = (name: string) => buttons(name).find((button) => button.textContent === '拒绝')!;

    fireEvent.click(reject('乙'));
    expect(declined).toHaveBeenCalledExactlyOnceWith(...view.declinedWith);
    // Only that row waits; a second press is not a second request.
    expect(buttons('乙').map((button) => button.disabled)).toEqual([true, true]);
    expect(buttons('甲').map((button) => button.disabled)).toEqual([false, false]);
    fireEvent.click(reject('乙'));
    expect(declined).toHaveBeenCalledTimes(1);

    await act(async () => answer(new ApiError(409, 'CONFLICT', '申请已被处理')));
    expect(rowOf('乙').querySelector('.ct-row-error')?.textContent).toBe('申请已被处理');
    expect(buttons('乙').map((button) => button.disabled)).toEqual([false, false]);

    fireEvent.click(reject('乙'));
    await act(async () => answer(new Error('offline')));
    expect(rowOf('乙').querySelector('.ct-row-error')?.textContent).toBe('操作失败，请稍后重试');
    expect(rowOf('甲').querySelector('.ct-row-error')).toBeNull();
  });
});
