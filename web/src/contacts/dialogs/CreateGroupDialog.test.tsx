import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeChatStore, renderInStore } from '../../conversations/storeFakes.test-support';
import { ApiError } from '../../messaging/api';
import { user } from '../../messaging/store/fixtures.test-support';
import { CreateGroupDialog } from './CreateGroupDialog';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);
vi.mock('../../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));

afterEach(cleanup);

const friends = Array.from({ length: 52 }, (_, i) => user(`u${i + 1}`, { name: `好友${i + 1}` }));

// A plain scan of the rows: role queries over 52 rows, 51 times, are slow under jsdom.
function pick(name: string) {
  const row = [...document.querySelectorAll<HTMLElement>('.cdg-pick-row')].find((each) => each.textContent === name);
  if (!row) throw new Error(`no row ${name}`);
  fireEvent.click(row);
}

describe('CreateGroupDialog', () => {
  it('counts the chosen, refuses a 51st and allows creating again once one is unchosen', () => {
    renderInStore(<CreateGroupDialog open onClose={vi.fn()} />, fakeChatStore({ friends }));
    const create = screen.getByRole('button', { name: '创建' });
    expect(screen.getByText('已选 0 人')).toBeTruthy();
    expect(create).toHaveProperty('disabled', true);

    for (let i = 1; i <= 50; i += 1) pick(`好友${i}`);
    expect(screen.getByText('已选 50 人')).toBeTruthy();
    expect(screen.queryByText('一次最多选择 50 人')).toBeNull();
    expect(create).toHaveProperty('disabled', false);

    pick('好友51');
    expect(screen.getByText('一次最多选择 50 人')).toBeTruthy();
    expect(create).toHaveProperty('disabled', true);

    pick('好友3');
    expect(screen.queryByText('一次最多选择 50 人')).toBeNull();
    expect(create).toHaveProperty('disabled', false);
    // Fifty-one clicks over fifty-two rows take a while on a busy machine.
  }, 30_000);

  it('creates with the typed name and the ids in the order chosen, then closes', async () => {
    const createGroupConversation = vi.fn(async () => 'c_new');
    const onClose = vi.fn();
    renderInStore(<CreateGroupDialog open onClose={onClose} />, fakeChatStore({ friends, createGroupConversation }));
    fireEvent.change(screen.getByLabelText('群名称'), { target: { value: ' 周末爬山 ' } });
    pick('好友7');
    pick('好友2');
    pick('好友5');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '创建' })));
    expect(createGroupConversation).toHaveBeenCalledWith(' 周末爬山 ', ['u7', 'u2', 'u5']);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('stays open while creating and after a failure, keeping the choice and showing the server message', async () => {
    let fail!: (error: unknown) => void;
    const createGroupConversation = vi.fn(() => new Promise<string>((_resolve, reject) => (fail = reject)));
    const onClose = vi.fn();
    renderInStore(<CreateGroupDialog open onClose={onClose} />, fakeChatStore({ friends, createGroupConversation }));
    fireEvent.change(screen.getByLabelText('群名称'), { target: { value: '周末爬山' } });
    pick('好友1');
    fireEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(screen.getByLabelText('群名称')).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: '创建中…' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: '取消' })).toHaveProperty('disabled', true);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => fail(new ApiError(400, 'BAD_REQUEST', '成员不是你的好友')));
    expect(screen.getByText('成员不是你的好友')).toBeTruthy();
    expect(screen.getByText('已选 1 人')).toBeTruthy();
    expect(screen.getByLabelText('群名称')).toMatchObject({ value: '周末爬山', disabled: false });
    expect(screen.getByRole('button', { name: '创建' })).toHaveProperty('disabled', false);
    expect(onClose).not.toHaveBeenCalled();
    // The next try sends what was kept.
    fireEvent.click(screen.getByRole('button', { name: '创建' }));
    expect(createGroupConversation).toHaveBeenLastCalledWith('周末爬山', ['u1']);
  });

  it('falls back to a fixed failure text and says when there are no friends', async () => {
    const createGroupConversation = vi.fn(async () => {
      throw new TypeError('Failed to fetch');
    });
    const view = renderInStore(<CreateGroupDialog open onClose={vi.fn()} />, fakeChatStore({ friends, createGroupConversation }));
    pick('好友1');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '创建' })));
    expect(screen.getByText('创建失败，请稍后重试')).toBeTruthy();

    view.rerender(<CreateGroupDialog open onClose={vi.fn()} />, fakeChatStore());
    expect(screen.getByText('暂无好友，先去添加好友吧')).toBeTruthy();
  });
});
