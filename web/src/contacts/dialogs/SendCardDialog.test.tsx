import { cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeChatStore, renderInStore } from '../../conversations/storeFakes.test-support';
import { user } from '../../messaging/store/fixtures.test-support';
import { userViewOf } from '../../messaging/store';
import { SendCardDialog } from './SendCardDialog';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);
vi.mock('../../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));

afterEach(cleanup);

const friends = [user('u1', { name: '周梦琪' }), user('u2', { name: '陈浩然' }), user('u3', { name: 'Lin' })];
const users = Object.fromEntries(friends.map((friend) => [friend.id, friend]));
const store = fakeChatStore({ friends, getUser: (id) => userViewOf(users, { u2: '老陈' }, id) });

function rowNames(): string[] {
  return [...document.querySelectorAll('.cdg-pick-row')].map((row) => row.textContent ?? '').sort();
}

describe('SendCardDialog', () => {
  it('lists friends by display name, filters by display or own name, and says why the list is empty', () => {
    renderInStore(<SendCardDialog open onClose={vi.fn()} onPick={vi.fn()} />, store);
    expect(rowNames()).toEqual(['Lin', '周梦琪', '老陈']);

    const filter = screen.getByPlaceholderText('搜索好友');
    fireEvent.change(filter, { target: { value: ' 陈浩 ' } });
    expect(rowNames()).toEqual(['老陈']);
    fireEvent.change(filter, { target: { value: 'lin' } });
    expect(rowNames()).toEqual(['Lin']);
    fireEvent.change(filter, { target: { value: '无此人' } });
    expect(screen.getByText('未找到相关好友')).toBeTruthy();
  });

  it('shows that there are no friends at all', () => {
    renderInStore(<SendCardDialog open onClose={vi.fn()} onPick={vi.fn()} />, fakeChatStore());
    expect(screen.getByText('还没有好友')).toBeTruthy();
  });

  it('chooses one friend at most, unchooses on a second click, and hands the id to onPick without closing', () => {
    const onPick = vi.fn();
    const onClose = vi.fn();
    renderInStore(<SendCardDialog open onClose={onClose} onPick={onPick} />, store);
    const send = screen.getByRole('button', { name: '发送' });
    expect(screen.getByText('选择一位好友')).toBeTruthy();
    expect(send).toHaveProperty('disabled', true);

    fireEvent.click(screen.getByRole('button', { name: '周梦琪' }));
    fireEvent.click(screen.getByRole('button', { name: '老陈' }));
    expect(screen.getAllByRole('button', { pressed: true }).map((row) => row.textContent)).toEqual(['老陈']);
    expect(screen.getByText('将发送「老陈」的名片')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: '老陈' }));
    expect(screen.getByText('选择一位好友')).toBeTruthy();
    expect(send).toHaveProperty('disabled', true);

    fireEvent.click(screen.getByRole('button', { name: 'Lin' }));
    fireEvent.click(send);
    expect(onPick).toHaveBeenCalledWith('u3');
    expect(onClose).not.toHaveBeenCalled();
  });

  it('starts empty on every opening', () => {
    const view = renderInStore(<SendCardDialog open onClose={vi.fn()} onPick={vi.fn()} />, store);
    fireEvent.change(screen.getByPlaceholderText('搜索好友'), { target: { value: 'lin' } });
    fireEvent.click(screen.getByRole('button', { name: 'Lin' }));
    view.rerender(<SendCardDialog open={false} onClose={vi.fn()} onPick={vi.fn()} />);
    view.rerender(<SendCardDialog open onClose={vi.fn()} onPick={vi.fn()} />);
    expect((screen.getByPlaceholderText('搜索好友') as HTMLInputElement).value).toBe('');
    expect(screen.queryAllByRole('button', { pressed: true })).toEqual([]);
    expect(screen.getByText('选择一位好友')).toBeTruthy();
  });
});
