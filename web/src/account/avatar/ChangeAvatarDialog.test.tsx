import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AccountUser } from '../accountUser';
import type { CroppedAvatar } from './cropAvatar';
import { ChangeAvatarDialog } from './ChangeAvatarDialog';
import { deferred } from '../../deferred.test-support';

vi.mock('../../theme/motion', async () => (await import('../../kit/motionStub.test-support')).motionStub);

const fakes = vi.hoisted(() => ({
  user: null as AccountUser | null,
  patchUser: vi.fn(),
  crop: vi.fn(),
  deps: {
    uploadAvatarFile: vi.fn(),
    deleteAvatarFile: vi.fn(),
    setProfileImage: vi.fn(),
    setAvatarOverride: vi.fn(),
    clearAvatarOverride: vi.fn(),
    refreshAllAvatars: vi.fn(),
    notifyAvatarUpdated: vi.fn(),
  },
}));

vi.mock('../AuthProvider', () => ({ useAuth: () => ({ user: fakes.user, patchUser: fakes.patchUser }) }));
vi.mock('./cropAvatar', async (original) => ({ ...(await original<object>()), cropAvatar: fakes.crop }));
vi.mock('./avatarActions', async (original) => ({ ...(await original<object>()), pageAvatarDeps: fakes.deps }));

const USER: AccountUser = {
  id: 'u_lin',
  name: '林晓雨',
  username: 'linxiaoyu',
  displayUsername: 'LinXiaoyu',
  email: 'lin@example.com',
  image: null,
};

const cropped = (tag: string): CroppedAvatar => ({ file: new Blob([tag], { type: 'image/webp' }), fileName: 'avatar.webp' });

let previews = 0;
beforeEach(() => {
  fakes.user = { ...USER };
  fakes.patchUser.mockReset();
  fakes.crop.mockReset();
  for (const fn of Object.values(fakes.deps)) fn.mockReset();
  fakes.deps.notifyAvatarUpdated.mockResolvedValue(undefined);
  previews = 0;
  URL.createObjectURL = vi.fn(() => `blob:preview-${(previews += 1)}`);
  URL.revokeObjectURL = vi.fn();
});
afterEach(cleanup);

function open(onClose = vi.fn()) {
  const view = render(<ChangeAvatarDialog open onClose={onClose} />);
  const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
  const choose = (name: string) => fireEvent.change(input, { target: { files: [new File([name], name, { type: 'image/png' })] } });
  return { ...view, onClose, input, choose };
}

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

async function prepare(choose: (name: string) => void) {
  fakes.crop.mockResolvedValueOnce(cropped('a'));
  await act(async () => choose('a.png'));
}

describe('ChangeAvatarDialog', () => {
  it('shows the own avatar, the pick button and the hint; nothing to save or remove yet', () => {
    const { input } = open();
    expect(screen.getByRole('dialog', { name: '更换头像' })).toBeTruthy();
    const current = document.querySelector<HTMLElement>('.cad-side .fs-avatar')!;
    expect(current.title).toBe('林晓雨');
    expect(current.style.width).toBe('84px');
    expect(current.querySelector('.fs-avatar-photo')?.getAttribute('src')).toContain('/api/avatar/u_lin?size=84');
    expect(screen.getByText('当前头像')).toBeTruthy();
    expect(screen.getByText('新头像')).toBeTruthy();
    expect(screen.getByText('支持 JPG / PNG / WebP / GIF，将自动裁剪为方形并压缩（≤512px）')).toBeTruthy();
    expect(button('选择图片').disabled).toBe(false);
    expect(button('保存').disabled).toBe(true);
    expect(screen.queryByRole('button', { name: '移除头像' })).toBeNull();
    expect(input.accept).toBe('image/*');
  });

  it('falls back to the user name, then "我", for the name and its colour', () => {
    fakes.user = { ...USER, id: '', name: '' };
    const first = open();
    expect(document.querySelector<HTMLElement>('.cad-side .fs-avatar')!.title).toBe('linxiaoyu');
    first.unmount();
    fakes.user = null;
    open();
    expect(document.querySelector<HTMLElement>('.cad-side .fs-avatar')!.textContent).toBe('我');
  });

  it('prepares a picture with a busy pick button, then offers it as the preview and resets the input', async () => {
    const crop = deferred<CroppedAvatar>();
    fakes.crop.mockReturnValueOnce(crop.promise);
    const { choose, input } = open();
    act(() => choose('a.png'));
    expect(input.value).toBe('');
    expect(button('处理中…').disabled).toBe(true);
    await act(async () => crop.resolve(cropped('a')));
    const preview = button('重新选择');
    expect(preview.title).toBe('重新选择');
    expect(preview.querySelector('img')!.getAttribute('src')).toBe('blob:preview-1');
    expect(button('保存').disabled).toBe(false);
  });

  it('a second choice while the first is still cropping shows only the second', async () => {
    const first = deferred<CroppedAvatar>();
    const second = deferred<CroppedAvatar>();
    fakes.crop.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { choose } = open();
    act(() => choose('first.png'));
    act(() => choose('second.png'));
    await act(async () => second.resolve(cropped('second')));
    await act(async () => first.resolve(cropped('first')));
    expect(URL.createObjectURL).toHaveBeenCalledTimes(1);
    expect(vi.mocked(URL.createObjectURL).mock.calls[0]![0]).toBe(await second.promise.then((p) => p.file));
    expect(button('重新选择').querySelector('img')!.getAttribute('src')).toBe('blob:preview-1');
  });

  it('a crop failure shows its text; a new preview releases the old one', async () => {
    const { choose } = open();
    fakes.crop.mockRejectedValueOnce(new Error('无法读取该图片，请换一张试试'));
    await act(async () => choose('bad.png'));
    expect(screen.getByRole('alert').textContent).toBe('无法读取该图片，请换一张试试');
    await prepare(choose);
    expect(screen.queryByRole('alert')).toBeNull();
    await prepare(choose);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:preview-1');
  });

  it('while saving it reads "上传中…", disables every button and cannot be closed; success closes', async () => {
    const upload = deferred<string>();
    fakes.deps.uploadAvatarFile.mockReturnValueOnce(upload.promise);
    fakes.deps.setProfileImage.mockResolvedValue(undefined);
    fakes.user = { ...USER, image: 'https://acc/files/old.webp' };
    const { choose, onClose } = open();
    await prepare(choose);
    act(() => fireEvent.click(button('保存')));

    expect(button('上传中…').disabled).toBe(true);
    expect(button('取消').disabled).toBe(true);
    expect(button('移除头像').disabled).toBe(true);
    expect(button('关闭').disabled).toBe(true);
    expect(button('重新选择').disabled).toBe(true);
    fireEvent.keyDown(document, { key: 'Escape' });
    fireEvent.mouseDown(document.querySelector('.afd-overlay')!);
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => upload.resolve('https://acc/files/new.webp'));
    expect(fakes.deps.setProfileImage).toHaveBeenCalledWith('https://acc/files/new.webp');
    expect(fakes.patchUser).toHaveBeenCalledWith({ image: 'https://acc/files/new.webp' });
    expect(fakes.deps.setAvatarOverride).toHaveBeenCalledWith('u_lin', 'https://acc/files/new.webp');
    expect(fakes.deps.notifyAvatarUpdated).toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('a failed save shows the message, else the fallback, and frees the dialog again', async () => {
    const { choose, onClose } = open();
    await prepare(choose);
    fakes.deps.uploadAvatarFile.mockRejectedValueOnce(new Error('头像上传失败（413）'));
    await act(async () => fireEvent.click(button('保存')));
    expect(screen.getByRole('alert').textContent).toBe('头像上传失败（413）');
    expect(button('保存').disabled).toBe(false);

    fakes.deps.uploadAvatarFile.mockRejectedValueOnce('not an error');
    await act(async () => fireEvent.click(button('保存')));
    expect(screen.getByRole('alert').textContent).toBe('上传失败，请稍后重试');
    fireEvent.click(button('取消'));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(fakes.patchUser).not.toHaveBeenCalled();
  });

  it('removing reads "移除中…" and closes; a failed clear shows its text and deletes nothing', async () => {
    fakes.user = { ...USER, image: 'https://acc/files/old.webp' };
    const clear = deferred<void>();
    fakes.deps.setProfileImage.mockReturnValueOnce(clear.promise);
    const { onClose } = open();
    act(() => fireEvent.click(button('移除头像')));
    expect(button('移除中…').disabled).toBe(true);
    expect(button('保存').disabled).toBe(true);
    await act(async () => clear.reject(new Error('更新头像资料失败（503）')));
    expect(screen.getByRole('alert').textContent).toBe('更新头像资料失败（503）');
    expect(fakes.deps.deleteAvatarFile).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();

    fakes.deps.setProfileImage.mockResolvedValueOnce(undefined);
    fakes.deps.deleteAvatarFile.mockRejectedValueOnce(new Error('删除头像文件失败（500）'));
    await act(async () => fireEvent.click(button('移除头像')));
    expect(fakes.patchUser).toHaveBeenCalledWith({ image: null });
    expect(fakes.deps.deleteAvatarFile).toHaveBeenCalledWith('https://acc/files/old.webp');
    expect(fakes.deps.clearAvatarOverride).toHaveBeenCalledWith('u_lin');
    expect(fakes.deps.refreshAllAvatars).toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('closing discards the prepared picture, the error and a crop still running', async () => {
    const onClose = vi.fn();
    const view = render(<ChangeAvatarDialog open onClose={onClose} />);
    const input = () => document.querySelector<HTMLInputElement>('input[type="file"]')!;
    fakes.crop.mockResolvedValueOnce(cropped('a'));
    await act(async () => fireEvent.change(input(), { target: { files: [new File(['a'], 'a.png')] } }));
    const late = deferred<CroppedAvatar>();
    fakes.crop.mockReturnValueOnce(late.promise);
    act(() => fireEvent.change(input(), { target: { files: [new File(['b'], 'b.png')] } }));

    view.rerender(<ChangeAvatarDialog open={false} onClose={onClose} />);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:preview-1');
    await act(async () => late.resolve(cropped('b')));
    view.rerender(<ChangeAvatarDialog open onClose={onClose} />);
    expect(button('选择图片').disabled).toBe(false);
    expect(button('保存').disabled).toBe(true);
    expect(URL.createObjectURL).toHaveBeenCalledTimes(1);
  });
});
