import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { apiGetDiscussions } from '../messaging/api';
import { discussion, fakeDiscussion, renderInDiscussion } from './discussionFakes.test-support';
import { DiscussionModule } from './DiscussionModule';

vi.mock('../theme/motion', async () => (await import('../kit/motionStub.test-support')).motionStub);
vi.mock('../account/avatar/Avatar', () => ({ Avatar: () => <span /> }));
vi.mock('../messaging/api', async () => ({
  ...(await vi.importActual<object>('../messaging/api')),
  apiGetDiscussions: vi.fn(async () => ({ discussions: [] })),
}));

afterEach(cleanup);

it('shows the lobby without a room and the room view while in one', async () => {
  const view = renderInDiscussion(<DiscussionModule active />);
  await act(async () => undefined);
  expect(screen.getByText('当前没有进行中的公开讨论')).toBeTruthy();
  expect(apiGetDiscussions).toHaveBeenCalledTimes(1);

  view.rerender(<DiscussionModule active />, fakeDiscussion({ room: discussion('d1', { title: '周会' }) }));
  expect(screen.queryByText('讨论码')).toBeTruthy();
  expect(screen.getByText('周会')).toBeTruthy();
  expect(screen.queryByText('当前没有进行中的公开讨论')).toBeNull();
});

it('keeps a room that fails to draw leavable', () => {
  const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  const globals = globalThis as Record<string, unknown>;
  globals.__NUVIK_FAULT__ = 'discussion-room';
  try {
    const inRoom = fakeDiscussion({ room: discussion('d1', { title: '周会' }) });
    renderInDiscussion(<DiscussionModule active />, inRoom);
    expect(screen.getByText('出错了')).toBeTruthy();
    expect(screen.queryByText('周会')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: '离开' }));
    expect(inRoom.leave).toHaveBeenCalledOnce();
    fireEvent.click(screen.getByRole('button', { name: '重试' }));
    expect(screen.getByText('周会')).toBeTruthy();
  } finally {
    delete globals.__NUVIK_FAULT__;
    consoleError.mockRestore();
  }
});
