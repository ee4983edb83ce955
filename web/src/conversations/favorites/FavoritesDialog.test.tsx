import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type Favorite } from '../../messaging/api';
import { fakeChatStore, renderInStore } from '../storeFakes.test-support';
import { FavoritesDialog } from './FavoritesDialog';

const api = vi.hoisted(() => ({ get: vi.fn(), remove: vi.fn() }));
vi.mock('../../messaging/api', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  apiGetFavorites: api.get,
  apiDeleteFavorite: api.remove,
}));
vi.mock('../../theme/motion', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  ...(await import('../../kit/motionStub.test-support')).motionStub,
}));
vi.mock('../../account/avatar/Avatar', () => ({ Avatar: ({ name }: { name: string }) => <span>{name}</span> }));

const favorite = (seq: number, extra: Partial<Favorite> = {}): Favorite => ({
  id: `f${seq}`,
  seq,
  createdAt: '2026-12-16T01:00:00.000Z',
  sourceSenderId: 'u_chen',
  type: 'text',
  text: `收藏 ${seq}`,
  ...extra,
});

/** A server holding favourites with seqs count..1, paged as the messaging server does. */
function serverWith(count: number) {
  let held = Array.from({ length: count }, (_, index) => favorite(count - index));
  api.get.mockImplementation(async ({ before, limit }: { before?: number; limit: number }) => {
    const older = held.filter((entry) => before === undefined || entry.seq < before);
    return { favorites: older.slice(0, limit), hasMore: older.length > limit };
  });
  api.remove.mockImplementation(async (id: string) => {
    held = held.filter((entry) => entry.id !== id);
  });
}

const store = () => fakeChatStore({ friends: [{ id: 'u_chen', name: '陈浩然', avatarColor: '#3370ff', online: false }] });
const rows = () => [...document.querySelectorAll<HTMLElement>('.fav-row')];
const body = () => document.querySelector<HTMLElement>('.fav-body')!;

function scrollToBottom() {
  const element = body();
  Object.defineProperty(element, 'scrollHeight', { configurable: true, value: 2000 });
  Object.defineProperty(element, 'clientHeight', { configurable: true, value: 420 });
  element.scrollTop = 1580;
  fireEvent.scroll(element);
}

beforeEach(() => {
  api.get.mockReset();
  api.remove.mockReset();
});
afterEach(cleanup);

describe('FavoritesDialog', () => {
  it('pages 45 favourites as 20, 20 and 5 while scrolling, then drops the more link', async () => {
    serverWith(45);
    renderInStore(<FavoritesDialog open onClose={vi.fn()} onOpenChat={vi.fn()} />, store());
    expect(screen.getByText('加载中…')).toBeTruthy();
    await act(async () => undefined);
    expect(rows()).toHaveLength(20);
    expect(rows()[0]?.querySelector('.fav-name')?.textContent).toBe('陈浩然');
    expect(screen.getByRole('button', { name: '加载更多' })).toBeTruthy();

    scrollToBottom();
    scrollToBottom();
    await act(async () => undefined);
    expect(rows()).toHaveLength(40);
    scrollToBottom();
    await act(async () => undefined);
    expect(rows()).toHaveLength(45);
    expect(api.get.mock.calls.map(([paging]) => paging)).toEqual([
      { limit: 20 },
      { limit: 20, before: 26 },
      { limit: 20, before: 6 },
    ]);
    expect(screen.queryByRole('button', { name: '加载更多' })).toBeNull();
  });

  it('a failed first load offers a retry that loads again', async () => {
    serverWith(2);
    api.get.mockRejectedValueOnce(new Error('offline'));
    renderInStore(<FavoritesDialog open onClose={vi.fn()} onOpenChat={vi.fn()} />, store());
    await act(async () => undefined);
    fireEvent.click(screen.getByRole('button', { name: '加载失败，点击重试' }));
    await act(async () => undefined);
    expect(rows()).toHaveLength(2);
  });

  it('deletes rows: a failure stays on its row, deleting the last one shows the empty state, and reopening shows the server list', async () => {
    serverWith(1);
    const view = renderInStore(<FavoritesDialog open onClose={vi.fn()} onOpenChat={vi.fn()} />, store());
    await act(async () => undefined);
    const remove = () => within(rows()[0]!).getByRole('button', { name: /删除/ });

    api.remove.mockRejectedValueOnce(new ApiError(500, 'INTERNAL', '服务器开小差了'));
    fireEvent.click(remove());
    expect(remove().textContent).toBe('删除中…');
    expect((remove() as HTMLButtonElement).disabled).toBe(true);
    await act(async () => undefined);
    expect(within(rows()[0]!).getByText('服务器开小差了')).toBeTruthy();

    fireEvent.click(remove());
    await act(async () => undefined);
    expect(rows()).toHaveLength(0);
    expect(screen.getByText('暂无收藏')).toBeTruthy();
    expect(screen.getByText('右键消息，选择收藏，重要内容随时回看')).toBeTruthy();

    serverWith(3);
    view.rerender(<FavoritesDialog open={false} onClose={vi.fn()} onOpenChat={vi.fn()} />);
    view.rerender(<FavoritesDialog open onClose={vi.fn()} onOpenChat={vi.fn()} />);
    await act(async () => undefined);
    expect(rows().map((row) => row.dataset.favoriteId)).toEqual(['f3', 'f2', 'f1']);
  });

  it('drops the answer of a page asked for before the dialog was reopened', async () => {
    let answerOld: (value: unknown) => void = () => undefined;
    api.get.mockImplementationOnce(() => new Promise((resolve) => (answerOld = resolve)));
    api.get.mockImplementationOnce(async () => ({ favorites: [favorite(9)], hasMore: false }));
    const view = renderInStore(<FavoritesDialog open onClose={vi.fn()} onOpenChat={vi.fn()} />, store());
    view.rerender(<FavoritesDialog open={false} onClose={vi.fn()} onOpenChat={vi.fn()} />);
    view.rerender(<FavoritesDialog open onClose={vi.fn()} onOpenChat={vi.fn()} />);
    await act(async () => undefined);
    await act(async () => answerOld({ favorites: [favorite(1), favorite(2)], hasMore: true }));
    expect(rows().map((row) => row.dataset.favoriteId)).toEqual(['f9']);
  });

  it('a saved chat record shows its card, which opens the record viewer above the dialog', async () => {
    const record = { title: '项目组的聊天记录', preview: ['林晓雨: 发版'], items: [{ senderName: '林晓雨', createdAt: '2026-12-16T01:00:00.000Z', type: 'text' as const, text: '发版' }] };
    api.get.mockResolvedValueOnce({ favorites: [favorite(1, { type: 'record', text: '[聊天记录]', record })], hasMore: false });
    renderInStore(<FavoritesDialog open onClose={vi.fn()} onOpenChat={vi.fn()} />, store());
    await act(async () => undefined);
    fireEvent.click(document.querySelector('.fav-row .im-record')!);
    const viewer = screen.getByRole('dialog', { name: '项目组的聊天记录' });
    expect(viewer.querySelector('.rcv-item .fav-text')?.textContent).toBe('发版');
    expect(screen.getByRole('dialog', { name: '我的收藏' })).toBeTruthy();
  });
});
