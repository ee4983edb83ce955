import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInStore } from '../conversations/storeFakes.test-support';
import { ApiError, type UploadSize } from '../messaging';
import { post } from './fixtures.test-support';
import { MomentComposer } from './MomentComposer';
import { fakeMomentsStore } from './momentsFakes.test-support';

vi.mock('../theme/motion', async () => ({
  ...(await vi.importActual<object>('../theme/motion')),
  ...(await import('../kit/motionStub.test-support')).motionStub,
}));
vi.mock('../account/avatar/Avatar', () => ({ Avatar: ({ name }: { name: string }) => <span>{name}</span> }));

const api = vi.hoisted(() => ({ apiCreateMoment: vi.fn(), apiUpload: vi.fn() }));
vi.mock('../messaging/api/endpoints/moments', async (original) => ({
  ...(await original<object>()),
  apiCreateMoment: api.apiCreateMoment,
}));
vi.mock('../messaging/api/client', async (original) => ({ ...(await original<object>()), apiUpload: api.apiUpload }));

// Each measurement waits until the test answers it, by object URL.
const probes = vi.hoisted(() => new Map<string, (size: UploadSize | null) => void>());
vi.mock('../messaging/store/runtime/sendingImageSize', () => ({
  probeImageSize: (url: string) => new Promise((resolve) => probes.set(url, resolve)),
}));

let urlCount = 0;
const revoked: string[] = [];

beforeEach(() => {
  urlCount = 0;
  revoked.length = 0;
  probes.clear();
  api.apiCreateMoment.mockReset();
  api.apiUpload.mockReset();
  URL.createObjectURL = vi.fn(() => `blob:picture-${++urlCount}`);
  URL.revokeObjectURL = vi.fn((url: string) => void revoked.push(url));
});
afterEach(cleanup);

const png = (name: string) => new File(['x'], name, { type: 'image/png' });
const pngs = (count: number) => Array.from({ length: count }, (_, index) => png(`p${index + 1}.png`));

function renderComposer() {
  const onPublished = vi.fn();
  const rendered = renderInStore(<MomentComposer onPublished={onPublished} />, fakeMomentsStore().value);
  return { onPublished, unmount: rendered.unmount };
}

function pick(files: File[]) {
  const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
  Object.defineProperty(input, 'files', { value: files, configurable: true });
  fireEvent.change(input);
}

const thumbs = () => [...document.querySelectorAll<HTMLElement>('.moments-composer-thumb')];
const thumbNames = () => thumbs().map((thumb) => thumb.querySelector('img')!.alt);
const textarea = () => document.querySelector<HTMLTextAreaElement>('.moments-composer-textarea')!;
const publishButton = () => document.querySelector<HTMLButtonElement>('.moments-publish')!;
const addButton = () => document.querySelector<HTMLButtonElement>('.moments-composer-foot .icon-btn')!;

describe('choosing pictures', () => {
  it('keeps the first nine of twelve and then shows the box as full', () => {
    renderComposer();
    pick(pngs(12));
    expect(thumbNames()).toEqual(pngs(9).map((file) => file.name));
    expect(document.querySelector('.moments-composer-count')!.textContent).toBe('9/9');
    expect(addButton().disabled).toBe(true);
    expect(addButton().title).toBe('最多 9 张图片');
    expect(new Set(thumbs().map((thumb) => thumb.dataset.key)).size).toBe(9);
  });

  it('adds the pictures of a mixed pick only, and takes the same file again after a reset', () => {
    renderComposer();
    const picture = png('a.png');
    pick([picture, new File(['t'], 'notes.txt', { type: 'text/plain' }), png('b.png')]);
    expect(thumbNames()).toEqual(['a.png', 'b.png']);
    expect(document.querySelector<HTMLInputElement>('input[type="file"]')!.value).toBe('');
    pick([picture]);
    expect(thumbNames()).toEqual(['a.png', 'b.png', 'a.png']);
    expect(addButton().title).toBe('添加图片');
  });

  it('revokes the preview of a removed picture and does not bring it back when its size arrives', async () => {
    const { unmount } = renderComposer();
    pick([png('a.png'), png('b.png')]);
    fireEvent.click(thumbs()[0]!.querySelector('.moments-composer-thumb-del')!);
    expect(revoked).toEqual(['blob:picture-1']);
    await act(async () => probes.get('blob:picture-1')!({ width: 10, height: 10 }));
    expect(thumbNames()).toEqual(['b.png']);
    unmount();
    expect(revoked).toEqual(['blob:picture-1', 'blob:picture-2']);
  });
});

describe('the text limit', () => {
  it('counts 2,000 characters, so emoji fill it whole and a paste past it keeps whole characters', () => {
    renderComposer();
    const emoji = '😀'.repeat(2000);
    fireEvent.change(textarea(), { target: { value: emoji } });
    expect(textarea().value).toBe(emoji);
    // A browser cuts a typed or pasted text at the field's own limit, which counts halves of pairs.
    expect(textarea().maxLength === -1 || textarea().maxLength >= emoji.length).toBe(true);
    fireEvent.change(textarea(), { target: { value: `${emoji}好` } });
    expect(textarea().value).toBe(emoji);
    fireEvent.change(textarea(), { target: { value: '' } });
    fireEvent.change(textarea(), { target: { value: `好${'😀'.repeat(2000)}` } });
    expect(textarea().value).toBe(`好${'😀'.repeat(1999)}`);
  });
});

describe('publishing', () => {
  it('cannot publish spaces alone, but publishes one picture without a text field', async () => {
    const { onPublished } = renderComposer();
    fireEvent.change(textarea(), { target: { value: '   ' } });
    expect(publishButton().disabled).toBe(true);
    pick([png('a.png'), png('b.png')]);
    await act(async () => probes.get('blob:picture-1')!({ width: 40, height: 30 }));
    await act(async () => probes.get('blob:picture-2')!(null));
    api.apiUpload.mockResolvedValueOnce({ id: 'up1' }).mockResolvedValueOnce({ id: 'up2' });
    const created = post('new', 9);
    api.apiCreateMoment.mockResolvedValueOnce({ post: created });
    fireEvent.click(publishButton());
    expect(publishButton().textContent).toBe('发布中…');
    expect(addButton().disabled).toBe(true);
    await waitFor(() => expect(onPublished).toHaveBeenCalledWith(created));
    expect(api.apiUpload.mock.calls.map((call) => [call[0].name, call[1]])).toEqual([
      ['a.png', { width: 40, height: 30 }],
      ['b.png', null],
    ]);
    expect(api.apiCreateMoment).toHaveBeenCalledWith({ uploadIds: ['up1', 'up2'] });
    expect(thumbs()).toHaveLength(0);
    expect(textarea().value).toBe('');
    expect(revoked).toEqual(['blob:picture-1', 'blob:picture-2']);
  });

  it('sends the text trimmed at both ends with its line breaks', async () => {
    renderComposer();
    fireEvent.change(textarea(), { target: { value: '  周末\n爬山 \n' } });
    api.apiCreateMoment.mockResolvedValueOnce({ post: post('new', 9) });
    fireEvent.click(publishButton());
    await waitFor(() => expect(textarea().value).toBe(''));
    expect(api.apiCreateMoment).toHaveBeenCalledWith({ text: '周末\n爬山' });
    expect(api.apiUpload).not.toHaveBeenCalled();
  });

  it.each([
    ['an upload fails with the server message', () => api.apiUpload.mockRejectedValueOnce(new ApiError(413, 'TOO_LARGE', '文件太大')), '文件太大'],
    ['the post is refused without a message', () => api.apiCreateMoment.mockRejectedValueOnce(new ApiError(500, 'X', '')), '发布失败，请重试'],
  ])('keeps text and pictures when %s, and uploads all again on the next try', async (_name, fail, shown) => {
    const { onPublished } = renderComposer();
    fireEvent.change(textarea(), { target: { value: '看图' } });
    pick([png('a.png')]);
    api.apiUpload.mockResolvedValue({ id: 'up1' });
    fail();
    fireEvent.click(publishButton());
    expect(await screen.findByText(shown)).toBeTruthy();
    expect(textarea().value).toBe('看图');
    expect(thumbNames()).toEqual(['a.png']);
    expect(publishButton().disabled).toBe(false);
    expect(onPublished).not.toHaveBeenCalled();
    expect(revoked).toEqual([]);

    api.apiCreateMoment.mockResolvedValueOnce({ post: post('new', 9) });
    const uploadsBefore = api.apiUpload.mock.calls.length;
    fireEvent.click(publishButton());
    await waitFor(() => expect(onPublished).toHaveBeenCalled());
    expect(api.apiUpload.mock.calls.length).toBe(uploadsBefore + 1);
    expect(screen.queryByText(shown)).toBeNull();
  });
});
