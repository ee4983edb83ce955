import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { finishExits, resetMotionStub } from '../../kit/motionStub.test-support';
import { ScreenSourcePicker } from './ScreenSourcePicker';
import type { CaptureSource } from './types';
import type { CaptureSourceFetchers } from './useCaptureSources';
import { deferred } from '../../deferred.test-support';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);

const screenSource: CaptureSource = { id: 'display:1', name: '整个屏幕 · 1', kind: 'monitor' };
const editor: CaptureSource = { id: 'window:11', name: '窗口 · 一个名字很长很长的编辑器窗口', kind: 'window' };
const terminal: CaptureSource = { id: 'window:12', name: '窗口 · 终端', kind: 'window' };

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

beforeEach(resetMotionStub);
afterEach(cleanup);

function renderPicker(fetchers: CaptureSourceFetchers, open = true) {
  const onSelect = vi.fn();
  const onClose = vi.fn();
  const view = render(<ScreenSourcePicker open={open} onClose={onClose} onSelect={onSelect} fetchers={fetchers} />);
  const rerender = (nextOpen: boolean) =>
    view.rerender(<ScreenSourcePicker open={nextOpen} onClose={onClose} onSelect={onSelect} fetchers={fetchers} />);
  return { onSelect, onClose, rerender };
}

describe('ScreenSourcePicker', () => {
  it('shows loading, then the screens and the windows with thumbnails or placeholders, and picks a card', async () => {
    const listing = deferred<CaptureSource[]>();
    const fetchers: CaptureSourceFetchers = {
      list: () => listing.promise,
      thumbnail: async (id) => (id === 'display:1' ? 'data:image/jpeg;base64,AAAA' : null),
    };
    const { onSelect } = renderPicker(fetchers);
    const dialog = screen.getByRole('dialog', { name: '共享屏幕' });
    expect(dialog.textContent).toContain('正在获取可共享的内容…');

    await act(async () => listing.resolve([editor, screenSource, terminal]));
    await settle();
    const screens = within(dialog).getByRole('region', { name: '屏幕' });
    const windows = within(dialog).getByRole('region', { name: '窗口' });
    expect(within(screens).getAllByRole('button').map((card) => card.title)).toEqual(['整个屏幕 · 1']);
    expect(within(windows).getAllByRole('button').map((card) => card.title)).toEqual([editor.name, terminal.name]);
    const image = screens.querySelector('img');
    expect(image?.getAttribute('src')).toBe('data:image/jpeg;base64,AAAA');
    expect(image?.getAttribute('draggable')).toBe('false');
    // Failed thumbnails keep the placeholder.
    expect(windows.querySelectorAll('img')).toHaveLength(0);
    expect(windows.querySelectorAll('.ssp-thumb-placeholder')).toHaveLength(2);

    fireEvent.click(within(windows).getByTitle(terminal.name));
    expect(onSelect).toHaveBeenCalledWith('window:12');
  });

  it('with only windows shows only the window group', async () => {
    renderPicker({ list: async () => [editor, terminal], thumbnail: async () => null });
    await settle();
    expect(screen.queryByRole('region', { name: '屏幕' })).toBeNull();
    expect(screen.getByRole('region', { name: '窗口' })).toBeTruthy();
  });

  it.each([
    ['nothing to share', async () => []],
    ['a failed listing', () => Promise.reject(new Error('x'))],
  ])('shows the empty text for %s', async (_name, list) => {
    renderPicker({ list, thumbnail: async () => null });
    await settle();
    expect(screen.getByRole('dialog').textContent).toContain('没有可共享的屏幕或窗口');
  });

  it('drops a listing that answers after the dialog closed and lists afresh on reopening', async () => {
    const replies = [deferred<CaptureSource[]>(), deferred<CaptureSource[]>()];
    let call = 0;
    const thumbnail = vi.fn(async () => null);
    const { rerender } = renderPicker({ list: () => replies[call++]!.promise, thumbnail });
    rerender(false);
    await act(async () => finishExits());
    rerender(true);
    await act(async () => replies[0]!.resolve([screenSource]));
    await settle();
    expect(screen.getByRole('dialog').textContent).toContain('正在获取可共享的内容…');
    expect(thumbnail).not.toHaveBeenCalled();
    await act(async () => replies[1]!.resolve([terminal]));
    await settle();
    expect(screen.getAllByRole('button', { name: /窗口 · 终端/ })).toHaveLength(1);
    expect(screen.queryByTitle(screenSource.name)).toBeNull();
    expect(thumbnail.mock.calls).toEqual([['window:12']]);
  });

  it('stops asking for thumbnails once closed', async () => {
    const many = Array.from({ length: 6 }, (_, index): CaptureSource => ({ id: `window:${index}`, name: `窗口 · ${index}`, kind: 'window' }));
    const pending: Array<(value: string | null) => void> = [];
    const thumbnail = vi.fn(() => new Promise<string | null>((resolve) => pending.push(resolve)));
    const { rerender } = renderPicker({ list: async () => many, thumbnail });
    await settle();
    expect(thumbnail).toHaveBeenCalledTimes(3);
    rerender(false);
    await act(async () => {
      for (const resolve of pending) resolve('img');
    });
    await settle();
    expect(thumbnail).toHaveBeenCalledTimes(3);
  });
});
