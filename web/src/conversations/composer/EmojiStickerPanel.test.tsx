import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type Sticker } from '../../messaging/api';
import { resetMotionStub } from '../../kit/motionStub.test-support';
import { EmojiStickerPanel } from './EmojiStickerPanel';
import { EMOJI_GROUPS } from './emoji';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);

const api = vi.hoisted(() => ({
  apiGetStickers: vi.fn(),
  apiUpload: vi.fn(),
  apiAddSticker: vi.fn(),
  apiDeleteSticker: vi.fn(),
}));
vi.mock('../../messaging/api', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../messaging/api')>()),
  ...api,
}));
vi.mock('../../messaging/store/runtime/sendingImageSize', () => ({
  probeImageSize: async () => ({ width: 120, height: 80 }),
}));

const sticker = (id: string): Sticker => ({ id, uploadId: `up-${id}`, url: `/uploads/${id}.png`, width: 120, height: 80 });
const MIB = 1024 * 1024;
let revoked: string[];

beforeEach(() => {
  resetMotionStub();
  for (const spy of Object.values(api)) spy.mockReset();
  revoked = [];
  vi.stubGlobal('URL', { ...URL, createObjectURL: () => 'blob:sticker', revokeObjectURL: (url: string) => revoked.push(url) });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function renderPanel(withStickers = true) {
  const calls = { onPick: vi.fn(), onPickSticker: vi.fn(), onStickerError: vi.fn(), onClose: vi.fn() };
  const anchorRef = createRef<HTMLButtonElement>();
  const view = render(
    <EmojiStickerPanel
      {...calls}
      onPickSticker={withStickers ? calls.onPickSticker : undefined}
      anchorRef={anchorRef}
    />,
  );
  return { ...view, calls };
}

// Tabs are found by their class: role queries over the 168 emoji buttons are slow on a busy machine.
function tab(label: string): Element {
  const found = [...document.querySelectorAll('.msg-emoji-tab')].find((button) => button.textContent === label);
  if (!found) throw new Error(`no tab ${label}`);
  return found;
}

async function openStickerTab() {
  await act(async () => fireEvent.click(tab('收藏')));
}

function shownStickerIds(container: HTMLElement): string[] {
  return [...container.querySelectorAll('.msg-sticker img')].map((image) => image.getAttribute('src') ?? '');
}

function pickFile(container: HTMLElement, file: File) {
  const picker = container.querySelector('input[type="file"]') as HTMLInputElement;
  return act(async () => fireEvent.change(picker, { target: { files: [file] } }));
}

describe('EmojiStickerPanel', () => {
  it('shows the four emoji groups without tabs when stickers are not offered', () => {
    const { container, calls } = renderPanel(false);
    expect(container.querySelector('.msg-emoji-tabs')).toBeNull();
    expect([...container.querySelectorAll('.msg-emoji-title')].map((title) => title.textContent)).toEqual([
      '常用',
      '手势',
      '心情',
      '物品',
    ]);
    expect(container.querySelectorAll('.msg-emoji')).toHaveLength(168);
    expect(EMOJI_GROUPS.map((group) => group.emoji.length)).toEqual([48, 40, 40, 40]);
    const victory = [...container.querySelectorAll('.msg-emoji')].find((button) => button.textContent === '✌️');
    fireEvent.click(victory as Element);
    expect(calls.onPick).toHaveBeenCalledWith('✌️');
  });

  it('loads the stickers once, shows a failure with a retry, and hands a picked sticker on', async () => {
    api.apiGetStickers.mockRejectedValueOnce(new ApiError(500, 'UNKNOWN', 'boom'));
    const { container, calls } = renderPanel();
    await openStickerTab();
    expect(screen.getByText('收藏表情加载失败')).toBeTruthy();

    api.apiGetStickers.mockResolvedValueOnce({ stickers: [sticker('a'), sticker('b')] });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '重试' })));
    expect(shownStickerIds(container)).toHaveLength(2);
    expect(shownStickerIds(container)[0]).toMatch(/^https?:\/\/.*\/uploads\/a\.png$/);
    expect(container.querySelector('.msg-sticker img')?.getAttribute('alt')).toBe('收藏表情');

    fireEvent.click(tab('表情'));
    await openStickerTab();
    expect(api.apiGetStickers).toHaveBeenCalledTimes(2);

    fireEvent.click(container.querySelectorAll('.msg-sticker')[1] as Element);
    expect(calls.onPickSticker).toHaveBeenCalledWith(sticker('b'));
  });

  it('tells how to add stickers when there are none', async () => {
    api.apiGetStickers.mockResolvedValueOnce({ stickers: [] });
    renderPanel();
    await openStickerTab();
    expect(screen.getByText('右键聊天中的图片可添加到表情')).toBeTruthy();
  });

  it('refuses pictures it cannot add, and puts an added one first', async () => {
    api.apiGetStickers.mockResolvedValueOnce({ stickers: [sticker('a'), sticker('b')] });
    const { container, calls } = renderPanel();
    await openStickerTab();

    await pickFile(container, new File(['t'], 'a.txt', { type: 'text/plain' }));
    const huge = new File(['p'], 'big.png', { type: 'image/png' });
    Object.defineProperty(huge, 'size', { value: 25 * MIB });
    await pickFile(container, huge);
    expect(calls.onStickerError.mock.calls).toEqual([['只能添加图片为表情'], ['图片超过 20MB，无法添加为表情']]);
    expect(api.apiUpload).not.toHaveBeenCalled();

    const picture = new File(['p'], 'b.png', { type: 'image/png' });
    api.apiUpload.mockResolvedValueOnce({ id: 'up-b' });
    api.apiAddSticker.mockResolvedValueOnce({ sticker: { ...sticker('b'), url: '/uploads/b2.png' } });
    await pickFile(container, picture);
    expect(api.apiUpload).toHaveBeenCalledWith(picture, { width: 120, height: 80 });
    expect(api.apiAddSticker).toHaveBeenCalledWith('up-b');
    expect(shownStickerIds(container).map((src) => src.replace(/^.*\/uploads\//, ''))).toEqual(['b2.png', 'a.png']);
    expect(revoked).toEqual(['blob:sticker']);
    expect(screen.getByRole('button', { name: '添加表情' })).toHaveProperty('disabled', false);

    api.apiUpload.mockRejectedValueOnce(new Error('offline'));
    await pickFile(container, picture);
    expect(calls.onStickerError).toHaveBeenLastCalledWith('添加失败，请稍后重试');
    expect(revoked).toHaveLength(2);
  });

  it('deletes from the menu: gone at once, a 404 is silent, another failure reloads the list', async () => {
    api.apiGetStickers.mockResolvedValue({ stickers: [sticker('a'), sticker('b')] });
    const { container, calls } = renderPanel();
    await openStickerTab();

    const deleteFirst = async () => {
      fireEvent.contextMenu(container.querySelector('.msg-sticker') as Element);
      // The open menu keeps the panel from closing under it.
      fireEvent.mouseDown(document.body);
      expect(calls.onClose).not.toHaveBeenCalled();
      await act(async () => fireEvent.click(screen.getByRole('menuitem', { name: '删除' })));
    };

    api.apiDeleteSticker.mockRejectedValueOnce(new ApiError(404, 'NOT_FOUND', '表情不存在'));
    await deleteFirst();
    expect(api.apiDeleteSticker).toHaveBeenCalledWith('a');
    expect(shownStickerIds(container)).toHaveLength(1);
    expect(calls.onStickerError).not.toHaveBeenCalled();

    api.apiDeleteSticker.mockRejectedValueOnce(new ApiError(500, 'UNKNOWN', '服务器开小差了'));
    await deleteFirst();
    expect(calls.onStickerError).toHaveBeenCalledWith('服务器开小差了');
    expect(api.apiGetStickers).toHaveBeenCalledTimes(2);
    expect(shownStickerIds(container)).toHaveLength(2);
  });
});
