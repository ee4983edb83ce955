import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type Conversation, type User } from '../../messaging';
import { userViewOf, type ChatStoreValue } from '../../messaging/store';
import { conv, msg, user } from '../../messaging/store/fixtures.test-support';
import { resetMotionStub } from '../../kit/motionStub.test-support';
import { fakeChatStore, renderInStore } from '../storeFakes.test-support';
import { renderInLiveStore } from '../../messaging/store/liveStore.test-support';
import { Profiler } from 'react';
import { P2PChatSettingsPanel } from './P2PChatSettingsPanel';

vi.mock('../../account/AuthProvider', () => ({ useAuth: () => ({ token: 'tok-A', signOut: () => undefined }) }));

vi.mock('../../theme/motion', async () => ({
  ...(await vi.importActual<object>('../../theme/motion')),
  ...(await import('../../kit/motionStub.test-support')).motionStub,
  prefersReducedMotion: () => true,
}));
vi.mock('../../account/avatar/Avatar', () => ({
  Avatar: ({ name, userId }: { name: string; userId?: string }) => (
    <span className="fake-avatar" data-photo={userId ?? 'none'}>
      {name}
    </span>
  ),
}));

const CHEN: User = user('u_chen', {
  name: '陈浩然',
  online: true,
  signature: '代码写完，记得提交。',
  title: '前端工程师',
  department: '研发部',
  city: '杭州',
});

function settingsStore(
  options: { friend?: boolean; remark?: string; blocks?: string[]; conversation?: Partial<Conversation> } = {},
  actions: Partial<ChatStoreValue> = {},
) {
  const { friend = true, remark, blocks = [] } = options;
  const remarks: Record<string, string> = remark ? { u_chen: remark } : {};
  return fakeChatStore({
    conversations: [conv('c_chen', { peer: CHEN, ...options.conversation })],
    friends: friend ? [CHEN] : [],
    remarks,
    blocks,
    getUser: (id) => userViewOf({ u_chen: CHEN }, remarks, id),
    setFriendRemark: vi.fn(async () => undefined),
    removeFriend: vi.fn(async () => undefined),
    blockUser: vi.fn(async () => undefined),
    unblockUser: vi.fn(async () => undefined),
    ...actions,
  });
}

function renderPanel(store: ChatStoreValue, onClose = vi.fn()) {
  const view = renderInStore(<P2PChatSettingsPanel convId="c_chen" onClose={onClose} />, store);
  return { ...view, onClose };
}

const panel = () => screen.getByRole('dialog', { name: '聊天设置' });
const toggle = (name: string) => within(panel()).getByRole('switch', { name });

beforeEach(resetMotionStub);
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('on a live store', () => {
  it('is drawn again by news of its peer, not by news of other conversations or users', async () => {
    const peer = user('u2', { name: '周明' });
    const commits = vi.fn();
    const { socket, runFrame } = await renderInLiveStore(
      <Profiler id="panel" onRender={commits}>
        <P2PChatSettingsPanel convId="c1" onClose={vi.fn()} />
      </Profiler>,
      {
        'GET /api/me': () => ({ user: user('me') }),
        'GET /api/friends': () => ({ friends: [peer, user('u3')] }),
        'GET /api/conversations': () => ({ conversations: [conv('c1', { peer }), conv('c2', { peer: user('u3') })] }),
      },
    );
    commits.mockClear();
    const presence = (userId: string) => {
      socket().emit({ type: 'presence', userId, online: true });
      runFrame();
    };
    act(() => {
      socket().emit({ type: 'message.new', message: msg('x1', 1, { conversationId: 'c2', senderId: 'u3' }), conversation: conv('c2', { peer: user('u3'), unread: 1 }) });
      presence('u3');
    });
    expect(commits).not.toHaveBeenCalled();
    act(() => presence('u2'));
    expect(commits).toHaveBeenCalled();
  });
});

describe('head card and sections', () => {
  it('a friend with a remark: photo, remark, original name, signature, presence and profile fields', () => {
    renderPanel(settingsStore({ remark: '浩然' }));
    const card = panel().querySelector('.msg-fs-hero') as HTMLElement;
    expect(card.querySelector('.fake-avatar')?.getAttribute('data-photo')).toBe('u_chen');
    expect(within(card).getByText('浩然', { selector: '.msg-fs-hero-name' })).toBeTruthy();
    expect(within(card).getByText('原名：陈浩然')).toBeTruthy();
    expect(within(card).getByText('代码写完，记得提交。')).toBeTruthy();
    expect(within(card).getByText('在线')).toBeTruthy();
    expect(screen.getByText('浩然', { selector: '.msg-fs-remark' })).toBeTruthy();
    const labels = [...panel().querySelectorAll('.msg-fs-info-label')].map((label) => label.textContent);
    expect(labels).toEqual(['部门', '职位', '城市']);
    expect(screen.getByRole('button', { name: '删除好友' })).toBeTruthy();
  });

  it('somebody who is no longer a friend: initials only, no remark and no 删除好友', () => {
    renderPanel(settingsStore({ friend: false }));
    expect(panel().querySelector('.msg-fs-hero .fake-avatar')?.getAttribute('data-photo')).toBe('none');
    expect(screen.queryByText('备注')).toBeNull();
    expect(screen.queryByRole('button', { name: '删除好友' })).toBeNull();
    expect(screen.queryByText(/^原名：/)).toBeNull();
    expect(toggle('加入黑名单')).toBeTruthy();
  });

  it('shows 未设置 without a remark and nothing for a group or a missing conversation', () => {
    const { rerender } = renderPanel(settingsStore());
    expect(screen.getByText('未设置').className).toContain('msg-fs-remark-empty');
    rerender(<P2PChatSettingsPanel convId="c_gone" onClose={vi.fn()} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    const group = fakeChatStore({ conversations: [conv('c_g', { type: 'group', name: '群' })] });
    rerender(<P2PChatSettingsPanel convId="c_g" onClose={vi.fn()} />, group);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('remark editing', () => {
  const edit = () => {
    fireEvent.click(screen.getByRole('button', { name: '编辑备注' }));
    return screen.getByPlaceholderText('备注名，回车保存，空=清除') as HTMLInputElement;
  };

  it.each([
    ['Enter saves the trimmed text', '  阿然 ', 'Enter', ['阿然']],
    ['an unchanged remark sends nothing', '浩然', 'Enter', []],
    ['a cleared field removes the remark', '', 'Enter', ['']],
    ['Escape ends without saving', '别的', 'Escape', []],
  ])('%s', (_case, text, key, sent) => {
    const store = settingsStore({ remark: '浩然' });
    const { onClose } = renderPanel(store);
    const input = edit();
    expect(input.value).toBe('浩然');
    expect(document.activeElement).toBe(input);
    expect(input.maxLength).toBe(30);
    fireEvent.change(input, { target: { value: text } });
    fireEvent.keyDown(input, { key });
    // In a browser blur() moves the focus; jsdom needs the event itself.
    fireEvent.blur(input);
    expect(vi.mocked(store.setFriendRemark).mock.calls).toEqual(sent.map((remark) => ['u_chen', remark]));
    expect(screen.queryByPlaceholderText('备注名，回车保存，空=清除')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('leaving the field saves too, and a failure is left to the store', async () => {
    const store = settingsStore({}, { setFriendRemark: vi.fn(async () => Promise.reject(new Error('down'))) });
    renderPanel(store);
    const input = edit();
    fireEvent.change(input, { target: { value: '老陈' } });
    fireEvent.blur(input);
    expect(store.setFriendRemark).toHaveBeenCalledWith('u_chen', '老陈');
    await act(async () => undefined);
    expect(screen.getByText('未设置')).toBeTruthy();
  });
});

describe('switches', () => {
  it('pin and mute follow the conversation and call the store', () => {
    const store = settingsStore({ conversation: { pinned: true, muted: false } });
    renderPanel(store);
    expect(toggle('置顶聊天').getAttribute('aria-checked')).toBe('true');
    expect(toggle('消息免打扰').getAttribute('aria-checked')).toBe('false');
    fireEvent.click(toggle('置顶聊天'));
    fireEvent.click(toggle('消息免打扰'));
    expect(store.unpinConversation).toHaveBeenCalledWith('c_chen');
    expect(store.muteConversation).toHaveBeenCalledWith('c_chen');
  });

  it('turning the blacklist off unblocks at once without asking', () => {
    const store = settingsStore({ blocks: ['u_chen'] });
    renderPanel(store);
    expect(toggle('加入黑名单').getAttribute('aria-checked')).toBe('true');
    fireEvent.click(toggle('加入黑名单'));
    expect(store.unblockUser).toHaveBeenCalledWith('u_chen');
    expect(screen.queryByRole('dialog', { name: '加入黑名单' })).toBeNull();
  });

  it('turning it on asks first; a failure shows in the dialog and closing clears it', async () => {
    let fail = true;
    const store = settingsStore({}, {
      blockUser: vi.fn(async () => {
        if (fail) throw new ApiError(403, 'FORBIDDEN', '不能拉黑自己');
      }),
    });
    renderPanel(store);
    fireEvent.click(toggle('加入黑名单'));
    const dialog = await screen.findByRole('dialog', { name: '加入黑名单' });
    expect(within(dialog).getByText(/不会解除好友关系。$/)).toBeTruthy();
    expect(store.blockUser).not.toHaveBeenCalled();
    fireEvent.click(within(dialog).getByRole('button', { name: '加入黑名单' }));
    expect(await within(dialog).findByText('不能拉黑自己')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: '加入黑名单' })).toBeNull());
    fail = false;
    fireEvent.click(toggle('加入黑名单'));
    const again = await screen.findByRole('dialog', { name: '加入黑名单' });
    expect(within(again).queryByText('不能拉黑自己')).toBeNull();
    fireEvent.click(within(again).getByRole('button', { name: '加入黑名单' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: '加入黑名单' })).toBeNull());
    expect(store.blockUser).toHaveBeenCalledTimes(2);
  });

  it('a failure that is not the server\'s reads 操作失败，请重试', async () => {
    const store = settingsStore({}, { blockUser: vi.fn(async () => Promise.reject(new Error('not yet available'))) });
    renderPanel(store);
    fireEvent.click(toggle('加入黑名单'));
    const dialog = await screen.findByRole('dialog', { name: '加入黑名单' });
    fireEvent.click(within(dialog).getByRole('button', { name: '加入黑名单' }));
    expect(await within(dialog).findByText('操作失败，请重试')).toBeTruthy();
  });
});

describe('删除好友', () => {
  it('confirms with the display name, then closes the dialog and the panel', async () => {
    const store = settingsStore({ remark: '浩然' });
    const { onClose } = renderPanel(store);
    fireEvent.click(screen.getByRole('button', { name: '删除好友' }));
    const dialog = await screen.findByRole('dialog', { name: '删除好友' });
    expect(
      within(dialog).getByText('确定将「浩然」从好友列表中删除吗？聊天记录会保留，重新加为好友即可恢复。'),
    ).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(store.removeFriend).toHaveBeenCalledWith('u_chen');
  });

  it('a failure keeps the panel open with 删除失败，请重试 and ignores presses while it runs', async () => {
    let reject: (error: unknown) => void = () => undefined;
    const store = settingsStore({}, {
      removeFriend: vi.fn(() => new Promise<void>((_resolve, fail) => (reject = fail))),
    });
    const { onClose } = renderPanel(store);
    fireEvent.click(screen.getByRole('button', { name: '删除好友' }));
    const dialog = await screen.findByRole('dialog', { name: '删除好友' });
    fireEvent.click(within(dialog).getByRole('button', { name: '删除' }));
    fireEvent.click(within(dialog).getByRole('button', { name: '处理中…' }));
    expect(store.removeFriend).toHaveBeenCalledTimes(1);
    await act(async () => reject(new Error('down')));
    expect(within(dialog).getByText('删除失败，请重试')).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
  });
});
