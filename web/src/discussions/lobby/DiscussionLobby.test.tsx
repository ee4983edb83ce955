import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ApiError,
  apiCreateDiscussion,
  apiGetDiscussionHistory,
  apiGetDiscussionMessages,
  apiGetDiscussions,
  apiJoinDiscussionByCode,
} from '../../messaging/api';
import { discussion, fakeDiscussion, renderInDiscussion } from '../discussionFakes.test-support';
import { DiscussionLobby } from './DiscussionLobby';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);
vi.mock('../../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));
vi.mock('../../messaging/api', async () => ({
  ...(await vi.importActual<object>('../../messaging/api')),
  apiGetDiscussions: vi.fn(),
  apiGetDiscussionHistory: vi.fn(),
  apiGetDiscussionMessages: vi.fn(),
  apiCreateDiscussion: vi.fn(),
  apiJoinDiscussionByCode: vi.fn(),
}));

const getDiscussions = vi.mocked(apiGetDiscussions);
const createDiscussion = vi.mocked(apiCreateDiscussion);
const joinByCode = vi.mocked(apiJoinDiscussionByCode);
const getHistory = vi.mocked(apiGetDiscussionHistory);
const getMessages = vi.mocked(apiGetDiscussionMessages);

beforeEach(() => {
  vi.useFakeTimers();
  for (const mock of [getDiscussions, createDiscussion, joinByCode, getHistory, getMessages]) mock.mockReset();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const flush = () => act(async () => undefined);
const cards = () => screen.queryAllByRole('button', { name: /发起/ }).filter((button) => button.classList.contains('dlob-card'));
const cardTitles = () => cards().map((card) => card.querySelector('.dlob-card-title')?.textContent);

function renderLobby(active = true, value = fakeDiscussion()) {
  const view = renderInDiscussion(<DiscussionLobby active={active} />, value);
  return { ...view, value, setActive: (next: boolean) => view.rerender(<DiscussionLobby active={next} />) };
}

describe('lobby list', () => {
  it('loads at once, polls every 6 s while active, stops while inactive and loads again on return', async () => {
    getDiscussions.mockResolvedValue({ discussions: [discussion('d1')] });
    const lobby = renderLobby();
    expect(screen.getByText('正在加载讨论…')).toBeTruthy();
    await flush();
    expect(getDiscussions).toHaveBeenCalledTimes(1);
    expect(cardTitles()).toEqual(['讨论 d1']);

    await act(async () => vi.advanceTimersByTime(5_999));
    expect(getDiscussions).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(1));
    expect(getDiscussions).toHaveBeenCalledTimes(2);

    lobby.setActive(false);
    await act(async () => vi.advanceTimersByTime(30_000));
    expect(getDiscussions).toHaveBeenCalledTimes(2);

    lobby.setActive(true);
    await flush();
    expect(getDiscussions).toHaveBeenCalledTimes(3);
  });

  it('keeps the cards shown when a refresh fails, and reads a first failure as empty', async () => {
    getDiscussions.mockResolvedValueOnce({ discussions: [discussion('d1'), discussion('d2')] });
    getDiscussions.mockRejectedValueOnce(new ApiError(0, 'NETWORK_ERROR', '网络错误'));
    renderLobby();
    await flush();
    await act(async () => vi.advanceTimersByTime(6_000));
    expect(getDiscussions).toHaveBeenCalledTimes(2);
    expect(cardTitles()).toEqual(['讨论 d1', '讨论 d2']);
    cleanup();

    getDiscussions.mockRejectedValueOnce(new ApiError(0, 'NETWORK_ERROR', '网络错误'));
    renderLobby();
    await flush();
    expect(screen.getByText('当前没有进行中的公开讨论')).toBeTruthy();
  });

  it('drops a poll reply that a newer one overtook', async () => {
    let answerOld!: (reply: { discussions: ReturnType<typeof discussion>[] }) => void;
    getDiscussions
      .mockImplementationOnce(() => new Promise((resolve) => (answerOld = resolve)))
      .mockResolvedValueOnce({ discussions: [discussion('new')] });
    renderLobby();
    fireEvent.click(screen.getByTitle('刷新'));
    await flush();
    expect(cardTitles()).toEqual(['讨论 new']);
    await act(async () => answerOld({ discussions: [discussion('old')] }));
    expect(cardTitles()).toEqual(['讨论 new']);
  });

  it('spins the refresh icon while a manual refresh runs', async () => {
    getDiscussions.mockResolvedValueOnce({ discussions: [] });
    renderLobby();
    await flush();
    let answer!: (reply: { discussions: [] }) => void;
    getDiscussions.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const refresh = screen.getByTitle('刷新');
    fireEvent.click(refresh);
    expect(refresh.classList.contains('dlob-refreshing')).toBe(true);
    await act(async () => answer({ discussions: [] }));
    expect(refresh.classList.contains('dlob-refreshing')).toBe(false);
  });

  it('filters by type with the matching empty text, and shows a card in full', async () => {
    getDiscussions.mockResolvedValue({
      discussions: [
        discussion('d1', { type: 'game', title: '开黑', visibility: 'private', liveCount: 3 }),
        discussion('d2', { type: 'meeting', title: '周会', status: 'ended' }),
      ],
    });
    renderLobby();
    await flush();
    const filters = within(screen.getByRole('group', { name: '讨论类型' }));
    expect(filters.getAllByRole('button').map((chip) => chip.textContent)).toEqual(['全部', '会议', '游戏', '学习', '闲聊', '其他']);

    fireEvent.click(filters.getByText('游戏'));
    expect(cardTitles()).toEqual(['开黑']);
    const card = cards()[0]!;
    expect(card.textContent).toContain('主持人发起');
    expect(card.textContent).toContain('进行中');
    expect(card.textContent).toContain('3');
    expect(within(card).getByLabelText('私密')).toBeTruthy();

    fireEvent.click(filters.getByText('会议'));
    expect(cards()[0]!.textContent).toContain('已结束');
    expect(within(cards()[0]!).queryByLabelText('私密')).toBeNull();

    fireEvent.click(filters.getByText('学习'));
    expect(screen.getByText('该类型下暂无进行中的讨论')).toBeTruthy();
  });

  it('joins a room when its card is clicked', async () => {
    getDiscussions.mockResolvedValue({ discussions: [discussion('d7')] });
    const { value } = renderLobby();
    await flush();
    fireEvent.click(cards()[0]!);
    expect(value.join).toHaveBeenCalledWith('d7');
  });
});

describe('create dialog', () => {
  async function openCreate() {
    getDiscussions.mockResolvedValue({ discussions: [] });
    const lobby = renderLobby();
    await flush();
    fireEvent.click(screen.getByText('发起讨论'));
    const dialog = screen.getByRole('dialog', { name: '发起讨论' });
    return { ...lobby, dialog: within(dialog), title: within(dialog).getByPlaceholderText('给这场讨论起个名字') };
  }

  it('asks for a title, cuts it to 40 characters, sends type and visibility and joins the new room', async () => {
    const { dialog, title, value } = await openCreate();
    await act(async () => fireEvent.keyDown(title, { key: 'Enter' }));
    expect(dialog.getByRole('alert').textContent).toBe('请输入讨论标题');
    expect(createDiscussion).not.toHaveBeenCalled();

    fireEvent.change(title, { target: { value: `  ${'议'.repeat(45)}` } });
    expect(dialog.queryByRole('alert')).toBeNull();
    expect(Array.from((title as HTMLInputElement).value)).toHaveLength(40);

    let answer!: (reply: { discussion: ReturnType<typeof discussion> }) => void;
    createDiscussion.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    fireEvent.click(dialog.getByText('游戏'));
    fireEvent.click(dialog.getByRole('radio', { name: /私密/ }));
    fireEvent.click(dialog.getByRole('button', { name: '发起' }));
    expect(createDiscussion).toHaveBeenCalledWith({ title: '议'.repeat(38), type: 'game', visibility: 'private' });
    expect(dialog.getByRole('button', { name: '创建中…' })).toHaveProperty('disabled', true);
    expect(dialog.getByRole('button', { name: '取消' })).toHaveProperty('disabled', true);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.getByRole('dialog', { name: '发起讨论' })).toBeTruthy();

    await act(async () => answer({ discussion: discussion('d9') }));
    expect(value.join).toHaveBeenCalledWith('d9');
  });

  it('shows the server message or the fixed text on failure and ends busy', async () => {
    const { dialog, title } = await openCreate();
    fireEvent.change(title, { target: { value: '周会' } });
    createDiscussion.mockRejectedValueOnce(new ApiError(400, 'INVALID_REQUEST', '标题太长'));
    await act(async () => fireEvent.click(dialog.getByRole('button', { name: '发起' })));
    expect(dialog.getByRole('alert').textContent).toBe('标题太长');
    createDiscussion.mockRejectedValueOnce(new Error('boom'));
    await act(async () => fireEvent.click(dialog.getByRole('button', { name: '发起' })));
    expect(dialog.getByRole('alert').textContent).toBe('发起失败，请重试');
    expect(dialog.getByRole('button', { name: '发起' })).toHaveProperty('disabled', false);
    expect(createDiscussion).toHaveBeenCalledWith({ title: '周会', type: 'meeting', visibility: 'public' });
  });
});

describe('join-by-code dialog', () => {
  async function openJoin() {
    getDiscussions.mockResolvedValue({ discussions: [] });
    const lobby = renderLobby();
    await flush();
    fireEvent.click(screen.getByText('加入讨论'));
    const dialog = within(screen.getByRole('dialog', { name: '加入讨论' }));
    return { ...lobby, dialog, field: dialog.getByPlaceholderText('输入讨论码') as HTMLInputElement };
  }

  it('keeps only digits of a pasted code, cuts the twelfth, and joins the returned room', async () => {
    const { dialog, field, value } = await openJoin();
    expect(dialog.getByRole('button', { name: '加入' })).toHaveProperty('disabled', true);
    fireEvent.change(field, { target: { value: '123-456 789' } });
    expect(field.value).toBe('123456789');
    fireEvent.change(field, { target: { value: '123456789012' } });
    expect(field.value).toBe('12345678901');
    expect(field.inputMode).toBe('numeric');

    joinByCode.mockResolvedValueOnce({ discussion: discussion('d3') });
    await act(async () => fireEvent.keyDown(field, { key: 'Enter' }));
    expect(joinByCode).toHaveBeenCalledWith('12345678901');
    expect(value.join).toHaveBeenCalledWith('d3');
  });

  it('asks for a code, and shows a refusal until the code changes', async () => {
    const { dialog, field } = await openJoin();
    fireEvent.change(field, { target: { value: '讨论码' } });
    await act(async () => fireEvent.keyDown(field, { key: 'Enter' }));
    expect(dialog.getByRole('alert').textContent).toBe('请输入讨论码');

    fireEvent.change(field, { target: { value: '999' } });
    joinByCode.mockRejectedValueOnce(new ApiError(404, 'NOT_FOUND', '讨论不存在或已结束'));
    await act(async () => fireEvent.click(dialog.getByRole('button', { name: '加入' })));
    expect(dialog.getByRole('alert').textContent).toBe('讨论不存在或已结束');
    fireEvent.change(field, { target: { value: '9990' } });
    expect(dialog.queryByRole('alert')).toBeNull();
    joinByCode.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    await act(async () => fireEvent.click(dialog.getByRole('button', { name: '加入' })));
    expect(dialog.getByRole('alert').textContent).toBe('加入失败，请重试');
  });
});

describe('history dialog', () => {
  it('lists ended rooms, opens one with its chat, and goes back', async () => {
    getDiscussions.mockResolvedValue({ discussions: [] });
    getHistory.mockResolvedValueOnce({
      discussions: [
        discussion('h1', { title: '复盘', status: 'ended', endedAt: new Date(2026, 11, 16, 9, 5).toISOString() }),
        discussion('h2', { title: '无结束', status: 'ended', type: 'study', createdAt: new Date(2026, 11, 16, 8, 0).toISOString() }),
      ],
    });
    getMessages.mockResolvedValueOnce({
      messages: [{ id: 'm1', senderId: 'u_gone', text: '第一行\n第二行', createdAt: new Date(2026, 11, 16, 9, 1).toISOString() }],
    });
    vi.setSystemTime(new Date(2026, 11, 16, 12, 0));
    renderLobby();
    await flush();
    fireEvent.click(screen.getByText('历史会议'));
    const dialog = within(screen.getByRole('dialog', { name: '历史会议' }));
    expect(dialog.getByText('加载中…')).toBeTruthy();
    await flush();
    const rows = dialog.getAllByRole('button').filter((button) => button.classList.contains('dlob-history-row'));
    expect(rows.map((row) => row.querySelector('.dlob-card-host')?.textContent)).toEqual([
      '主持人发起 · 09:05结束',
      '主持人发起 · 08:00结束',
    ]);

    fireEvent.click(rows[0]!);
    expect(getMessages).toHaveBeenCalledWith('h1');
    await flush();
    expect(dialog.getByText('会议 · 主持人发起 · 09:05结束')).toBeTruthy();
    expect(dialog.getByText(/第一行/).textContent).toBe('第一行\n第二行');
    expect(dialog.getByText('09:01')).toBeTruthy();

    fireEvent.click(dialog.getByText('返回'));
    expect(dialog.getByText('复盘')).toBeTruthy();

    getMessages.mockRejectedValueOnce(new Error('boom'));
    fireEvent.click(dialog.getByText('无结束'));
    await flush();
    expect(dialog.getByText('这场讨论没有留下聊天记录')).toBeTruthy();
  });

  it('shows the empty view when the history cannot be loaded', async () => {
    getDiscussions.mockResolvedValue({ discussions: [] });
    getHistory.mockRejectedValueOnce(new Error('boom'));
    renderLobby();
    await flush();
    fireEvent.click(screen.getByText('历史会议'));
    await flush();
    expect(screen.getByText('还没有历史会议')).toBeTruthy();
  });
});
