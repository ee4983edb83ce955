import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Message } from '../../messaging';
import { userViewOf } from '../../messaging/store';
import { msg, user } from '../../messaging/store/fixtures.test-support';
import { resetMotionStub } from '../../kit/motionStub.test-support';
import { fakeChatStore, renderInStore } from '../storeFakes.test-support';
import { ChatSearchPanel } from './ChatSearchPanel';
import { PANEL_TEXT_CHARS } from './pinnedRules';

vi.mock('../../theme/motion', async () => ({
  ...(await vi.importActual<object>('../../theme/motion')),
  ...(await import('../../kit/motionStub.test-support')).motionStub,
  prefersReducedMotion: () => true,
}));
vi.mock('../../account/avatar/Avatar', () => ({
  Avatar: ({ name }: { name: string }) => <span className="fake-avatar">{name}</span>,
}));
type Search = (id: string, q: string, paging: unknown) => Promise<{ messages: Message[]; hasMore: boolean }>;
const api = vi.hoisted(() => ({ search: vi.fn<Search>() }));
vi.mock('../../messaging', async () => ({
  ...(await vi.importActual<object>('../../messaging')),
  apiSearchConversationMessages: api.search,
}));

const users = { u_chen: user('u_chen', { name: '陈浩然' }) };
const hit = (seq: number, text: string) => msg(`m${seq}`, seq, { conversationId: 'c_chen', senderId: 'u_chen', text });

function renderPanel() {
  const onJump = vi.fn();
  const onClose = vi.fn();
  const store = fakeChatStore({ getUser: (id) => userViewOf(users, {}, id) });
  renderInStore(<ChatSearchPanel convId="c_chen" onJump={onJump} onClose={onClose} />, store);
  return { onJump, onClose, input: screen.getByPlaceholderText('搜索聊天记录') as HTMLInputElement };
}

const panel = () => screen.getByRole('dialog', { name: '搜索聊天记录' });
const type = async (input: HTMLInputElement, value: string) => {
  fireEvent.change(input, { target: { value } });
};
const pause = () => act(async () => vi.advanceTimersByTime(300));

beforeEach(() => {
  resetMotionStub();
  vi.useFakeTimers();
  api.search.mockReset();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('ChatSearchPanel', () => {
  it('takes the focus and prompts for a keyword', () => {
    const { input } = renderPanel();
    expect(document.activeElement).toBe(input);
    expect(within(panel()).getByText('输入关键词搜索聊天记录')).toBeTruthy();
    expect(panel().className).toContain('msg-pinned-panel');
  });

  it('quick typing sends one request 300 ms after the last key, and marks the hits', async () => {
    api.search.mockResolvedValue({ messages: [hit(9, 'ABC 和 abc 都算')], hasMore: false });
    const { input } = renderPanel();
    await type(input, 'a');
    await act(async () => vi.advanceTimersByTime(200));
    await type(input, 'ab');
    await type(input, ' abc ');
    expect(within(panel()).getByText('搜索中…')).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(299));
    expect(api.search).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(api.search.mock.calls).toEqual([['c_chen', 'abc', { limit: 20 }]]);
    const marks = [...panel().querySelectorAll('mark.msg-search-hl')].map((mark) => mark.textContent);
    expect(marks).toEqual(['ABC', 'abc']);
  });

  it('shows the start of a 10 MB hit with the hits in it marked', async () => {
    const long = '会议纪要 '.repeat(2_000_000);
    api.search.mockResolvedValue({ messages: [hit(9, long)], hasMore: false });
    const { input } = renderPanel();
    await type(input, '纪要');
    await pause();
    const shown = panel().querySelector('.msg-search-item .msg-pinned-text');
    expect(shown?.textContent).toHaveLength(PANEL_TEXT_CHARS);
    expect(shown?.textContent).toBe(long.slice(0, PANEL_TEXT_CHARS));
    expect(shown?.querySelectorAll('mark.msg-search-hl')).toHaveLength(PANEL_TEXT_CHARS / '会议纪要 '.length);
  });

  it('says when nothing is found and when the search failed', async () => {
    const { input } = renderPanel();
    api.search.mockResolvedValueOnce({ messages: [], hasMore: false });
    await type(input, 'zzz');
    await pause();
    expect(within(panel()).getByText('未找到相关消息')).toBeTruthy();
    api.search.mockRejectedValueOnce(new Error('down'));
    await type(input, 'zzzz');
    await pause();
    expect(within(panel()).getByText('搜索失败，请稍后重试')).toBeTruthy();
  });

  it('pages with 加载更多, offers a retry after a failed page, and a hit jumps without closing', async () => {
    const { input, onJump, onClose } = renderPanel();
    api.search.mockResolvedValueOnce({ messages: [hit(30, '会议 3'), hit(20, '会议 2')], hasMore: true });
    await type(input, '会议');
    await pause();
    api.search.mockRejectedValueOnce(new Error('down'));
    fireEvent.click(within(panel()).getByRole('button', { name: '加载更多' }));
    await act(async () => undefined);
    expect(api.search).toHaveBeenLastCalledWith('c_chen', '会议', { limit: 20, before: 20 });
    api.search.mockResolvedValueOnce({ messages: [hit(10, '会议 1')], hasMore: false });
    fireEvent.click(within(panel()).getByRole('button', { name: '加载失败，点击重试' }));
    await act(async () => undefined);
    const found = [...panel().querySelectorAll<HTMLElement>('.msg-search-item')];
    expect(found.map((item) => item.dataset.mid)).toEqual(['m30', 'm20', 'm10']);
    expect(within(panel()).queryByRole('button', { name: /加载/ })).toBeNull();
    fireEvent.click(found[1]!);
    expect(onJump).toHaveBeenCalledWith('m20', 20);
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole('dialog', { name: '搜索聊天记录' })).toBeTruthy();
  });

  it('closing cancels the pending request', async () => {
    const { input } = renderPanel();
    await type(input, 'abc');
    cleanup();
    await act(async () => vi.advanceTimersByTime(1000));
    expect(api.search).not.toHaveBeenCalled();
  });
});
