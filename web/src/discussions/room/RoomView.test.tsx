import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeChatStore, ME_ID } from '../../conversations/storeFakes.test-support';
import { deferred } from '../../deferred.test-support';
import { ApiError, type DiscussionMessage, type PeerAppState, type User, type UserRef } from '../../messaging/api';
import type { DiscussionContextValue } from '../provider/useDiscussion';
import { discussion, fakeDiscussion, renderInDiscussion } from '../discussionFakes.test-support';
import { finishExits, pendingExits, resetMotionStub } from '../../kit/motionStub.test-support';
import { RoomView } from './RoomView';
import { PIP_STORAGE_KEY } from './pipPosition';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);
vi.mock('../../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));

const peer = (id: string, name: string): UserRef => ({ id, name, avatarColor: '#14a9ff' });
const friend = (id: string, name: string): User => ({ id, name, avatarColor: '#04b49c', online: true });
const liveStream = () =>
  ({ getVideoTracks: () => [{ readyState: 'live', muted: false }] }) as unknown as MediaStream;

const A = peer('u_a', '阿明');
const B = peer('u_b', '小红');
const me: User = { id: ME_ID, name: '我本人', avatarColor: '#3370ff', online: true };

function inRoom(overrides: Partial<DiscussionContextValue> = {}, hostId = ME_ID) {
  return fakeDiscussion({ room: discussion('d1', { hostId, title: '周会', code: '1234567890' }), ...overrides });
}

function renderRoom(value = inRoom(), friends: User[] = []) {
  const store = fakeChatStore({ friends: [me, ...friends] });
  const view = renderInDiscussion(<RoomView />, value, { ...store, friends });
  return { ...view, value };
}

beforeEach(() => {
  window.localStorage.clear();
  resetMotionStub();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('room header', () => {
  it('shows the grouped code, copies it plain, and swaps the icon back after 1.6 s', async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(async () => undefined);
    Object.assign(navigator, { clipboard: { writeText } });
    renderRoom(inRoom({ participants: [A, B] }));
    const code = screen.getByTitle('复制讨论码');
    expect(code.textContent).toContain('123 456 789 0');
    expect(screen.getByText('3 人')).toBeTruthy();
    await act(async () => fireEvent.click(code));
    expect(writeText).toHaveBeenCalledWith('1234567890');
    expect(within(code).getByLabelText('已复制')).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(1_600));
    expect(within(code).queryByLabelText('已复制')).toBeNull();
  });

  it.each([
    ['the host', ME_ID, true],
    ['a guest', 'u_a', false],
  ])('offers "结束讨论" to %s only', (_who, hostId, offered) => {
    const { value } = renderRoom(inRoom({ participants: [A] }, hostId));
    fireEvent.click(screen.getByText('离开'));
    expect(value.leave).toHaveBeenCalled();
    const end = screen.queryByText('结束讨论');
    expect(end !== null).toBe(offered);
    if (end) {
      fireEvent.click(end);
      expect(value.endRoom).toHaveBeenCalled();
    }
  });
});

describe('controls', () => {
  it.each([
    ['camera off, allowed', { camOn: false, camAllowed: true }, '打开摄像头', false],
    ['camera on', { camOn: true, camAllowed: true }, '关闭摄像头', false],
    ['five people', { camOn: false, camAllowed: false }, '5 人及以上讨论仅支持语音与屏幕共享', true],
  ])('the camera button with %s', (_name, flags, title, disabled) => {
    renderRoom(inRoom(flags));
    const button = screen.getByTitle(title);
    expect(button.textContent).toBe('摄像头');
    expect(button).toHaveProperty('disabled', disabled);
  });

  it('names each control by its state and calls its action', () => {
    const { value } = renderRoom(inRoom({ micOn: true, screenOn: true, hand: true }));
    fireEvent.click(screen.getByTitle('关闭麦克风'));
    fireEvent.click(screen.getByTitle('停止共享'));
    fireEvent.click(screen.getByTitle('放下手'));
    expect(value.toggleMic).toHaveBeenCalled();
    expect(value.toggleScreen).toHaveBeenCalled();
    expect(value.toggleHand).toHaveBeenCalled();
    expect(screen.getByTitle('关闭麦克风').getAttribute('aria-pressed')).toBe('true');
    cleanup();
    renderRoom(inRoom());
    expect(screen.getByTitle('打开麦克风').getAttribute('aria-pressed')).toBe('false');
    expect(screen.getByTitle('共享屏幕').textContent).toBe('共享屏幕');
    expect(screen.getByTitle('举手').textContent).toBe('举手');
  });
});

describe('tiles', () => {
  it('shows camera tiles in a grid, spotlights a clicked one and goes back to the grid', () => {
    const { container } = renderRoom(inRoom({ participants: [A] }));
    const tileKeys = () => [...container.querySelectorAll('[data-tile]')].map((tile) => tile.getAttribute('data-tile'));
    expect(container.querySelector('.droom-grid')).toBeTruthy();
    expect(tileKeys()).toEqual(['me-cam', 'u_a-cam']);
    expect(container.querySelector('[data-tile="me-cam"]')?.textContent).toContain('我本人（我）');
    expect(container.querySelector('[data-tile="me-cam"]')?.textContent).toContain('主持');

    fireEvent.click(container.querySelector('[data-tile="u_a-cam"]')!);
    expect(container.querySelector('.droom-spotlight [data-tile]')?.getAttribute('data-tile')).toBe('u_a-cam');
    expect(container.querySelector('.droom-strip [data-tile]')?.getAttribute('data-tile')).toBe('me-cam');
    fireEvent.click(screen.getByText('回到网格'));
    expect(container.querySelector('.droom-grid')).toBeTruthy();
  });

  it('puts a shared screen in the spotlight without the back button, its camera inside', () => {
    window.localStorage.setItem(PIP_STORAGE_KEY, '{"fx":1.7,"fy":0}');
    const { container } = renderRoom(
      inRoom({ participants: [A], remoteCam: new Map([['u_a', liveStream()]]), remoteScreen: new Map([['u_a', liveStream()]]) }),
    );
    const spotlight = container.querySelector('.droom-spotlight [data-tile]')!;
    expect(spotlight.getAttribute('data-tile')).toBe('u_a-screen');
    expect(spotlight.textContent).toContain('阿明的屏幕');
    expect(spotlight.textContent).toContain('屏幕');
    expect(within(spotlight as HTMLElement).getByTitle('拖动调整摄像头位置')).toBeTruthy();
    expect(screen.queryByText('回到网格')).toBeNull();
    expect(screen.getByText('放大 / 全屏')).toBeTruthy();
    expect(container.querySelector('[data-tile="u_a-cam"]')).toBeNull();
  });
});

describe('members', () => {
  const states = new Map<string, PeerAppState>([
    ['u_a', { micOn: true, hand: true }],
    ['u_b', { micOn: false, hand: false }],
  ]);

  it.each([
    ['the host sees 静音 for speaking members', ME_ID, ['u_a']],
    ['a guest sees none', 'u_b', []],
  ])('%s', (_name, hostId, mutable) => {
    const { container, value } = renderRoom(inRoom({ participants: [A, B], peerStates: states, micOn: true }, hostId));
    fireEvent.click(screen.getByRole('tab', { name: '成员（3）' }));
    const rows = [...container.querySelectorAll('[data-member]')];
    expect(rows.map((row) => row.getAttribute('data-member'))).toEqual([ME_ID, 'u_a', 'u_b']);
    expect(rows[0]!.textContent).toContain('我本人（我）');
    expect(rows[1]!.querySelector('[title="举手"]')).toBeTruthy();
    expect(rows[2]!.querySelector('.droom-member-mic.is-off')).toBeTruthy();
    const hostRow = rows.find((row) => row.getAttribute('data-member') === hostId)!;
    expect(hostRow.textContent).toContain('主持');
    const muteButtons = [...container.querySelectorAll('[title="请他静音"]')];
    expect(muteButtons.map((button) => button.closest('[data-member]')?.getAttribute('data-member'))).toEqual(mutable);
    if (mutable.length) {
      fireEvent.click(muteButtons[0]!);
      expect(value.muteParticipant).toHaveBeenCalledWith('u_a');
    }
  });
});

describe('room chat', () => {
  const message = (id: string, senderId: string, text: string): DiscussionMessage => ({
    id,
    senderId,
    text,
    createdAt: new Date(2026, 11, 16, 9, 30).toISOString(),
  });

  it('opens on the chat tab, names senders, marks mine, and sends the trimmed text on Enter', async () => {
    const { value, container } = renderRoom(inRoom({ participants: [A] }));
    expect(screen.getByRole('tab', { name: '聊天' }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByText('还没有消息，说点什么吧')).toBeTruthy();
    const input = screen.getByPlaceholderText('发送消息…');
    const send = screen.getByTitle('发送');
    fireEvent.change(input, { target: { value: '   ' } });
    expect(send).toHaveProperty('disabled', true);
    fireEvent.change(input, { target: { value: '  大家好 ' } });
    await act(async () => fireEvent.keyDown(input, { key: 'Enter' }));
    expect(value.sendMessage).toHaveBeenCalledWith('大家好');
    expect((input as HTMLInputElement).value).toBe('');
    expect(container.querySelector('.droom-chat')).toBeTruthy();
  });

  it('shows each message with its sender and time, and scrolls to the end when one arrives', () => {
    const first = inRoom({ participants: [A], messages: [message('m1', ME_ID, '我先说')] });
    const view = renderRoom(first);
    const list = view.container.querySelector('.droom-chat-list') as HTMLDivElement;
    Object.defineProperty(list, 'scrollHeight', { configurable: true, value: 900 });
    const messages = [message('m1', ME_ID, '我先说'), message('m2', 'u_a', '第一行\n第二行'), message('m3', 'u_x', '路人')];
    view.rerender(<RoomView />, { ...first, messages });
    expect(list.scrollTop).toBe(900);
    const rows = [...view.container.querySelectorAll('.droom-chat-message')];
    expect(rows.map((row) => row.querySelector('.droom-chat-sender')?.textContent)).toEqual(['我本人', '阿明', '未知用户']);
    expect(rows.map((row) => row.classList.contains('is-mine'))).toEqual([true, false, false]);
    expect(rows[1]!.querySelector('.droom-chat-text')?.textContent).toBe('第一行\n第二行');
    expect(rows[0]!.querySelector('.droom-chat-time')?.textContent).toBe('09:30');
  });
  describe('a failed post', () => {
    function failingRoom() {
      const post = deferred<void>();
      const sendMessage = vi.fn((_text: string) => post.promise);
      renderRoom(inRoom({ participants: [A], sendMessage }));
      const input = screen.getByPlaceholderText('发送消息…') as HTMLInputElement;
      fireEvent.change(input, { target: { value: '晚点开会' } });
      fireEvent.keyDown(input, { key: 'Enter' });
      expect(input.value).toBe('');
      return { input, post, sendMessage };
    }

    it('puts the text back in the empty input and says it failed with the server\'s reason', async () => {
      const { input, post } = failingRoom();
      await act(async () => post.reject(new ApiError(400, 'TEXT_TOO_LONG', '消息最多 2000 个字')));
      expect(input.value).toBe('晚点开会');
      expect(screen.getByRole('alert').textContent).toContain('发送失败：消息最多 2000 个字');
    });

    it('keeps the text on the failed line when a new one was typed, and sends it again from there', async () => {
      const { input, post, sendMessage } = failingRoom();
      fireEvent.change(input, { target: { value: '新的' } });
      await act(async () => post.reject(new Error('offline')));
      expect(input.value).toBe('新的');
      const line = screen.getByRole('alert');
      expect(line.textContent).toContain('发送失败');
      expect(line.textContent).toContain('晚点开会');

      // A second failure keeps the first line.
      sendMessage.mockRejectedValueOnce(new Error('offline'));
      await act(async () => fireEvent.keyDown(input, { key: 'Enter' }));
      expect(input.value).toBe('新的');
      expect(screen.getAllByRole('alert')).toHaveLength(2);

      sendMessage.mockResolvedValueOnce(undefined);
      await act(async () => fireEvent.click(within(line).getByText('重发')));
      expect(sendMessage).toHaveBeenLastCalledWith('晚点开会');
      expect(screen.queryByRole('alert')).toBeNull();
      expect(input.value).toBe('新的');
    });
  });
});

describe('invite dialog', () => {
  it('lists friends not in the room, counts the selection and closes once the invitation is sent', async () => {
    const { value } = renderRoom(inRoom({ participants: [A] }), [friend('u_a', '阿明'), friend('u_c', '小陈'), friend('u_d', '小丁')]);
    fireEvent.click(screen.getByTitle('邀请好友'));
    const dialog = within(screen.getByRole('dialog', { name: '邀请好友' }));
    expect(dialog.getAllByRole('checkbox').map((row) => row.getAttribute('aria-label'))).toEqual(['小陈', '小丁']);
    const sendButton = () => dialog.getAllByRole('button').find((button) => button.classList.contains('btn-primary'))!;
    expect(sendButton().textContent).toBe('邀请');
    expect(sendButton()).toHaveProperty('disabled', true);
    fireEvent.click(dialog.getByRole('checkbox', { name: '小丁' }));
    fireEvent.click(dialog.getByRole('checkbox', { name: '小陈' }));
    expect(sendButton().textContent).toBe('邀请(2)');
    await act(async () => fireEvent.click(sendButton()));
    expect(value.invite).toHaveBeenCalledWith(['u_d', 'u_c']);
    act(() => finishExits());
    expect(screen.queryByRole('dialog', { name: '邀请好友' })).toBeNull();
  });

  it.each([
    ['the server\'s reason', new ApiError(403, 'NOT_IN_ROOM', '你不在这个讨论里'), '你不在这个讨论里'],
    ['a fixed text without one', new Error('offline'), '邀请失败，请重试'],
  ])('stays open on a refusal with %s, the selection kept for another try', async (_name, refusal, text) => {
    const invite = vi.fn(async (_ids: string[]): Promise<void> => {
      throw refusal;
    });
    renderRoom(inRoom({ participants: [A], invite }), [friend('u_c', '小陈')]);
    fireEvent.click(screen.getByTitle('邀请好友'));
    fireEvent.click(screen.getByRole('checkbox', { name: '小陈' }));
    await act(async () => fireEvent.click(screen.getByText('邀请(1)')));
    act(() => finishExits());
    const dialog = within(screen.getByRole('dialog', { name: '邀请好友' }));
    expect(dialog.getByRole('alert').textContent).toBe(text);
    expect(dialog.getByText('邀请(1)')).toHaveProperty('disabled', false);
    invite.mockResolvedValueOnce(undefined);
    await act(async () => fireEvent.click(dialog.getByText('邀请(1)')));
    act(() => finishExits());
    expect(screen.queryByRole('dialog', { name: '邀请好友' })).toBeNull();
  });

  it('says when nobody is left to invite, and cannot be closed while sending', async () => {
    let finish!: () => void;
    const invite = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const view = renderRoom(inRoom({ participants: [A], invite }), [friend('u_a', '阿明'), friend('u_c', '小陈')]);
    fireEvent.click(screen.getByTitle('邀请好友'));
    fireEvent.click(screen.getByRole('checkbox', { name: '小陈' }));
    fireEvent.click(screen.getByText('邀请(1)'));
    expect(screen.getByText('发送中…')).toHaveProperty('disabled', true);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.getByRole('dialog', { name: '邀请好友' })).toBeTruthy();
    expect(pendingExits).toHaveLength(0);
    await act(async () => finish());
    act(() => finishExits());
    expect(screen.queryByRole('dialog', { name: '邀请好友' })).toBeNull();
    view.unmount();

    renderRoom(inRoom({ participants: [A] }), [friend('u_a', '阿明')]);
    fireEvent.click(screen.getByTitle('邀请好友'));
    expect(screen.getByText('没有可邀请的好友')).toBeTruthy();
  });
});
