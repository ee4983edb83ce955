import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeChatStore, renderInStore } from '../../conversations/storeFakes.test-support';
import { ApiError, apiSearchGroups, type GroupSearchHit, type JoinByCodeResponse } from '../../messaging/api';
import { conv } from '../../messaging/store/fixtures.test-support';
import { JoinGroupDialog } from './JoinGroupDialog';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);
vi.mock('../../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));
vi.mock('../../messaging/api', async () => ({
  ...(await vi.importActual<object>('../../messaging/api')),
  apiSearchGroups: vi.fn(),
}));

const searchGroups = vi.mocked(apiSearchGroups);

beforeEach(() => {
  vi.useFakeTimers();
  searchGroups.mockReset();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const hit = (id: string, name: string, joinCode: string): GroupSearchHit => ({
  id,
  name,
  joinCode,
  memberCount: 12,
  avatarColor: '#3370ff',
  avatarUrl: null,
});

type JoinReply = JoinByCodeResponse;

function renderDialog(joinGroupByCode = vi.fn(async (): Promise<JoinReply> => ({ joined: true, conversation: conv('c1') }))) {
  const onClose = vi.fn();
  const view = renderInStore(<JoinGroupDialog open onClose={onClose} />, fakeChatStore({ joinGroupByCode }));
  return { onClose, joinGroupByCode, view };
}

function type(text: string) {
  fireEvent.change(screen.getByLabelText('群码或群名'), { target: { value: text } });
}

const joinButton = () => screen.queryByRole('button', { name: /^加入/ });

describe('JoinGroupDialog', () => {
  it.each([
    ['', true],
    ['12345678', true],
    ['123456789', false],
    ['1234567890', true],
  ])('the code %j leaves "加入" disabled: %s', (text, disabled) => {
    renderDialog();
    type(text);
    expect(joinButton()).toHaveProperty('disabled', disabled);
  });

  it('hides the button for a keyword, asks for two characters, then searches 300 ms after the last change', async () => {
    searchGroups.mockResolvedValue({ groups: [hit('g1', '读书会', '111222333')] });
    renderDialog();
    type('读');
    expect(joinButton()).toBeNull();
    expect(screen.getByText('输入至少 2 个字搜索群聊')).toBeTruthy();

    type('读书');
    expect(screen.getByText('搜索中…')).toBeTruthy();
    await act(async () => vi.advanceTimersByTime(200));
    type('读书会');
    await act(async () => vi.advanceTimersByTime(299));
    expect(searchGroups).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(searchGroups).toHaveBeenCalledTimes(1);
    expect(searchGroups.mock.calls[0]?.[0]).toBe('读书会');
    expect(screen.getByRole('button', { name: /读书会/ }).textContent).toContain('12 人');
  });

  it('ignores the reply of a superseded keyword', async () => {
    let answerOld!: (reply: { groups: GroupSearchHit[] }) => void;
    searchGroups
      .mockImplementationOnce(() => new Promise((resolve) => (answerOld = resolve)))
      .mockResolvedValueOnce({ groups: [] });
    renderDialog();
    type('读书');
    await act(async () => vi.advanceTimersByTime(300));
    type('跑步');
    await act(async () => vi.advanceTimersByTime(300));
    expect(screen.getByText('未找到相关群聊')).toBeTruthy();
    await act(async () => answerOld({ groups: [hit('g1', '读书会', '111222333')] }));
    expect(screen.queryByText('读书会')).toBeNull();
    expect(screen.getByText('未找到相关群聊')).toBeTruthy();
  });

  it('shows a search failure with the fixed text', async () => {
    searchGroups.mockRejectedValue(new TypeError('Failed to fetch'));
    renderDialog();
    type('读书');
    await act(async () => vi.advanceTimersByTime(300));
    expect(screen.getByText('搜索失败，请稍后重试')).toBeTruthy();
    expect(screen.queryByText('未找到相关群聊')).toBeNull();
  });

  it('joins by code with the trimmed note on Enter and closes when joined', async () => {
    const { onClose, joinGroupByCode } = renderDialog();
    type(' 123456789 ');
    fireEvent.change(screen.getByLabelText('附言'), { target: { value: '  我是小明 ' } });
    await act(async () => fireEvent.keyDown(screen.getByLabelText('附言'), { key: 'Enter' }));
    expect(joinGroupByCode).toHaveBeenCalledWith('123456789', '我是小明');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('a join that needs approval shows the done view; "知道了" closes', async () => {
    const { onClose, joinGroupByCode } = renderDialog(vi.fn(async () => ({ joined: false as const, conversation: null })));
    type('123456789');
    await act(async () => fireEvent.click(joinButton()!));
    expect(joinGroupByCode).toHaveBeenCalledWith('123456789', undefined);
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByText('已发送申请')).toBeTruthy();
    expect(screen.getByText('等待群主或管理员确认后即可加入')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '知道了' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('joins a hit by its code, marks only that hit, locks the dialog, and shows a failure', async () => {
    searchGroups.mockResolvedValue({ groups: [hit('g1', '读书会', '111222333'), hit('g2', '读书角', '444555666')] });
    let fail!: (error: unknown) => void;
    const { onClose, joinGroupByCode } = renderDialog(vi.fn(() => new Promise<JoinReply>((_r, reject) => (fail = reject))));
    type('读书');
    await act(async () => vi.advanceTimersByTime(300));
    fireEvent.click(screen.getByRole('button', { name: /读书角/ }));
    fireEvent.click(screen.getByRole('button', { name: /读书会/ }));
    expect(joinGroupByCode).toHaveBeenCalledTimes(1);
    expect(joinGroupByCode).toHaveBeenCalledWith('444555666', undefined);
    expect(screen.getByRole('button', { name: /读书角/ }).textContent).toContain('申请中…');
    expect(screen.getByRole('button', { name: /读书会/ }).textContent).toContain('12 人');
    expect(screen.getByRole('button', { name: '取消' })).toHaveProperty('disabled', true);
    expect(screen.getByLabelText('群码或群名')).toHaveProperty('disabled', true);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => fail(new ApiError(404, 'NOT_FOUND', '群聊不存在')));
    expect(screen.getByText('群聊不存在')).toBeTruthy();
    expect(screen.getByRole('button', { name: '取消' })).toHaveProperty('disabled', false);

    type('读书会');
    expect(screen.queryByText('群聊不存在')).toBeNull();
  });

  it('starts empty on every opening', async () => {
    const { view } = renderDialog(vi.fn(async () => ({ joined: false as const, conversation: null })));
    type('123456789');
    await act(async () => fireEvent.click(joinButton()!));
    view.rerender(<JoinGroupDialog open={false} onClose={vi.fn()} />);
    view.rerender(<JoinGroupDialog open onClose={vi.fn()} />);
    expect(screen.queryByText('已发送申请')).toBeNull();
    expect((screen.getByLabelText('群码或群名') as HTMLInputElement).value).toBe('');
  });
});
