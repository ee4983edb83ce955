import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { deferred } from '../../deferred.test-support';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeChatStore, renderInStore } from '../../conversations/storeFakes.test-support';
import { ApiError, type User } from '../../messaging';
import { ContactCardBubble } from './ContactCardBubble';
import { CARD_FRIEND_GREETING } from './profileRules';
import { UserProfileDialog } from './UserProfileDialog';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);

const fakes = vi.hoisted(() => ({ getUser: vi.fn() }));
vi.mock('../../messaging/api/endpoints/users', async (original) => ({
  ...(await original<object>()),
  apiGetUser: fakes.getUser,
}));


const ZHOU: User = {
  id: 'u_zhou',
  name: '周梦琪',
  username: 'zhoumengqi',
  displayUsername: 'ZhouMengqi',
  avatarColor: '#7f3bf5',
  online: true,
  signature: '设计让世界更好',
  relation: 'none',
};
const CHEN: User = { id: 'u_chen', name: '陈浩然', avatarColor: '#3370ff', online: false, relation: 'friend' };

beforeEach(() => {
  fakes.getUser.mockReset();
  fakes.getUser.mockImplementation(async (id: string) => ({ user: id === 'u_zhou' ? ZHOU : CHEN }));
});
afterEach(cleanup);

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const settle = () => act(async () => undefined);

function openProfile(userId: string | null, overrides = {}) {
  const store = fakeChatStore({
    openConversationWith: vi.fn(async () => 'c_new'),
    sendFriendRequest: vi.fn(async () => ({ request: {} }) as never),
    ...overrides,
  });
  const onClose = vi.fn();
  const onOpenedChat = vi.fn();
  const view = renderInStore(<UserProfileDialog userId={userId} onClose={onClose} onOpenedChat={onOpenedChat} />, store);
  const show = (id: string | null) =>
    view.rerender(<UserProfileDialog userId={id} onClose={onClose} onOpenedChat={onOpenedChat} />);
  return { store, onClose, onOpenedChat, show };
}

describe('UserProfileDialog', () => {
  it('shows "加载中…", then the user with handle, signature and online dot', async () => {
    openProfile('u_zhou');
    expect(screen.getByRole('dialog', { name: '个人资料' })).toBeTruthy();
    expect(screen.getByText('加载中…')).toBeTruthy();
    await settle();
    expect(screen.getByText('周梦琪')).toBeTruthy();
    expect(screen.getByText('@ZhouMengqi')).toBeTruthy();
    expect(screen.getByText('设计让世界更好')).toBeTruthy();
    expect(document.querySelector('.upd-profile .fs-avatar-dot.is-online')).toBeTruthy();
    expect(fakes.getUser).toHaveBeenCalledWith('u_zhou', expect.objectContaining({ signal: expect.any(AbortSignal) }));
  });

  it.each([
    ['status 404', new ApiError(404, 'NOT_FOUND', 'no such user'), '用户不存在'],
    ['another server error', new ApiError(500, 'INTERNAL', '服务器开小差了'), '服务器开小差了'],
    ['a lost connection', new ApiError(0, 'NETWORK_ERROR', '无法连接消息服务，请检查网络'), '加载失败，请稍后重试'],
  ])('a load failure with %s shows its text', async (_case, error, text) => {
    fakes.getUser.mockRejectedValueOnce(error);
    openProfile('u_gone');
    await settle();
    expect(screen.getByText(text)).toBeTruthy();
  });

  it('opening another user while the first loads never shows the first', async () => {
    const first = deferred<{ user: User }>();
    fakes.getUser.mockReturnValueOnce(first.promise);
    const { show } = openProfile('u_zhou');
    show('u_chen');
    await settle();
    expect(screen.getByText('陈浩然')).toBeTruthy();
    await act(async () => first.resolve({ user: ZHOU }));
    expect(screen.queryByText('周梦琪')).toBeNull();
    expect(screen.getByText('陈浩然')).toBeTruthy();
  });

  it('reopening the same user starts from "加载中…" again', async () => {
    const { show } = openProfile('u_chen');
    await settle();
    show(null);
    const again = deferred<{ user: User }>();
    fakes.getUser.mockReturnValueOnce(again.promise);
    show('u_chen');
    expect(screen.getByText('加载中…')).toBeTruthy();
    await act(async () => again.resolve({ user: CHEN }));
    expect(screen.getByText('陈浩然')).toBeTruthy();
  });

  it('"发消息" opens the conversation, closes and reports the opened chat', async () => {
    const { store, onClose, onOpenedChat } = openProfile('u_chen');
    await settle();
    await act(async () => fireEvent.click(button('发消息')));
    expect(store.openConversationWith).toHaveBeenCalledExactlyOnceWith('u_chen');
    expect(onClose).toHaveBeenCalledOnce();
    expect(onOpenedChat).toHaveBeenCalledOnce();
  });

  it.each([
    ['accepted at once', { accepted: true }, '发消息'],
    ['waiting for an answer', { request: {} }, '已发送申请'],
  ])('"加好友" sends the card greeting; a request %s shows %s', async (_case, reply, next) => {
    const sendFriendRequest = vi.fn(async () => reply as never);
    openProfile('u_zhou', { sendFriendRequest });
    await settle();
    await act(async () => fireEvent.click(button('加好友')));
    expect(sendFriendRequest).toHaveBeenCalledExactlyOnceWith('u_zhou', CARD_FRIEND_GREETING);
    expect(button(next)).toBeTruthy();
    if (next === '已发送申请') expect(button(next).disabled).toBe(true);
  });

  it('runs one action at a time, cannot be closed meanwhile, and shows a failure under the buttons', async () => {
    const pending = deferred<never>();
    const sendFriendRequest = vi.fn(() => pending.promise);
    const { onClose } = openProfile('u_zhou', { sendFriendRequest });
    await settle();
    fireEvent.click(button('加好友'));
    expect(button('加好友').disabled).toBe(true);
    fireEvent.click(button('加好友'));
    expect(sendFriendRequest).toHaveBeenCalledOnce();
    expect(button('关闭').disabled).toBe(true);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => pending.reject(new Error('not yet available: sendFriendRequest')));
    expect(screen.getByRole('alert').textContent).toBe('操作失败，请稍后重试');
    expect(button('加好友').disabled).toBe(false);
    expect(button('关闭').disabled).toBe(false);
  });

  it('an unknown relation offers no action', async () => {
    fakes.getUser.mockResolvedValueOnce({ user: { ...ZHOU, relation: undefined } });
    openProfile('u_zhou');
    await settle();
    expect(document.querySelectorAll('.upd-actions button')).toHaveLength(0);
  });
});

describe('ContactCardBubble', () => {
  it('shows the card as text and opens its user’s profile on a click', async () => {
    const card = { userId: 'u_zhou', name: '<b>周梦琪</b>', username: 'zhoumengqi', avatarColor: '#7f3bf5' };
    renderInStore(<ContactCardBubble card={card} />, fakeChatStore());
    const bubble = screen.getByTitle('查看资料');
    expect(bubble.querySelector('.ccb-name')?.textContent).toBe('<b>周梦琪</b>');
    expect(bubble.querySelector('b')).toBeNull();
    expect(screen.getByText('@zhoumengqi')).toBeTruthy();
    expect(screen.getByText('个人名片')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(bubble);
    await settle();
    expect(fakes.getUser).toHaveBeenCalledWith('u_zhou', expect.anything());
    expect(screen.getByRole('dialog', { name: '个人资料' })).toBeTruthy();
  });

  it('keeps the dialog’s clicks from the row it sits in', async () => {
    const onRowClick = vi.fn();
    const onRowMenu = vi.fn();
    const card = { userId: 'u_chen', name: '陈浩然', username: '', avatarColor: '#3370ff' };
    renderInStore(
      <div onClick={onRowClick} onContextMenu={onRowMenu}>
        <ContactCardBubble card={card} />
      </div>,
      fakeChatStore(),
    );
    fireEvent.click(screen.getByTitle('查看资料'));
    onRowClick.mockClear();
    await settle();
    fireEvent.click(screen.getByRole('dialog', { name: '个人资料' }));
    fireEvent.contextMenu(screen.getByText('陈浩然', { selector: '.upd-name' }));
    fireEvent.click(screen.getByRole('button', { name: '发消息' }));
    expect(onRowClick).not.toHaveBeenCalled();
    expect(onRowMenu).not.toHaveBeenCalled();
  });
});
