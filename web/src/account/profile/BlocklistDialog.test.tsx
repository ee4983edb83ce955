import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { deferred } from '../../deferred.test-support';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeChatStore, renderInStore } from '../../conversations/storeFakes.test-support';
import { ApiError, type User } from '../../messaging';
import { BlocklistDialog } from './BlocklistDialog';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);

afterEach(cleanup);

const user = (id: string, name: string): User => ({ id, name, avatarColor: '#3370ff', online: false });
const USERS = [user('u_chen', '陈浩然'), user('u_zhou', '周梦琪')];


function storeWith(blocks: string[], overrides = {}) {
  return fakeChatStore({
    friends: USERS,
    blocks,
    loadBlocks: vi.fn(async () => undefined),
    unblockUser: vi.fn(async () => undefined),
    ...overrides,
  });
}

const rowOf = (id: string) => document.querySelector<HTMLElement>(`.afd-row[data-user-id="${id}"]`)!;

describe('BlocklistDialog', () => {
  it('reloads on each opening; an empty list says so, and a failed reload keeps what is shown', async () => {
    const loadBlocks = vi.fn(async () => Promise.reject(new Error('offline')));
    const store = storeWith([], { loadBlocks });
    const view = renderInStore(<BlocklistDialog open onClose={vi.fn()} />, store);
    await act(async () => undefined);
    expect(screen.getByText('黑名单为空')).toBeTruthy();
    view.rerender(<BlocklistDialog open={false} onClose={vi.fn()} />);
    view.rerender(<BlocklistDialog open onClose={vi.fn()} />, storeWith(['u_zhou', 'u_chen'], { loadBlocks }));
    await act(async () => undefined);
    expect(loadBlocks).toHaveBeenCalledTimes(2);
    expect([...document.querySelectorAll('.afd-name')].map((node) => node.textContent)).toEqual(['周梦琪', '陈浩然']);
  });

  it('unblocks two rows at once, each busy on its own; a failure shows on its row only', async () => {
    const chen = deferred();
    const zhou = deferred();
    const unblockUser = vi.fn((id: string) => (id === 'u_chen' ? chen.promise : zhou.promise));
    renderInStore(<BlocklistDialog open onClose={vi.fn()} />, storeWith(['u_chen', 'u_zhou'], { unblockUser }));
    fireEvent.click(within(rowOf('u_chen')).getByRole('button', { name: '移出' }));
    fireEvent.click(within(rowOf('u_zhou')).getByRole('button', { name: '移出' }));
    for (const id of ['u_chen', 'u_zhou']) {
      const busy = within(rowOf(id)).getByRole('button', { name: '移出中…' }) as HTMLButtonElement;
      expect(busy.disabled).toBe(true);
    }
    await act(async () => {
      chen.reject(new ApiError(500, 'INTERNAL', '服务器开小差了'));
      zhou.resolve();
    });
    expect(within(rowOf('u_chen')).getByText('服务器开小差了')).toBeTruthy();
    expect(rowOf('u_zhou').querySelector('.afd-err')).toBeNull();
    expect(unblockUser.mock.calls).toEqual([['u_chen'], ['u_zhou']]);
  });

  it('reopening clears the rows’ errors', async () => {
    const unblockUser = vi.fn(async () => Promise.reject(new Error('x')));
    const store = storeWith(['u_chen'], { unblockUser });
    const view = renderInStore(<BlocklistDialog open onClose={vi.fn()} />, store);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '移出' })));
    expect(within(rowOf('u_chen')).getByText('操作失败，请稍后重试')).toBeTruthy();
    view.rerender(<BlocklistDialog open={false} onClose={vi.fn()} />);
    view.rerender(<BlocklistDialog open onClose={vi.fn()} />);
    await act(async () => undefined);
    expect(rowOf('u_chen').querySelector('.afd-err')).toBeNull();
  });
});
