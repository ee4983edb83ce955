import { describe, expect, it } from 'vitest';
import { removeAvatar, saveAvatar, type AvatarActionDeps } from './avatarActions';
import type { CroppedAvatar } from './cropAvatar';

type Step = keyof AvatarActionDeps;

/** Deps that record each call in order and fail the steps they are told to. */
function recorder(failing: Partial<Record<Step, Error>> = {}) {
  const calls: string[] = [];
  const step =
    (name: Step) =>
    async (...args: unknown[]) => {
      calls.push(`${name}(${args.map((arg) => (arg instanceof Blob ? 'blob' : JSON.stringify(arg))).join(', ')})`);
      const failure = failing[name];
      if (failure) throw failure;
      return name === 'uploadAvatarFile' ? 'https://acc/files/new.webp' : undefined;
    };
  const sync = (name: Step) => (...args: unknown[]) => {
    calls.push(`${name}(${args.map((arg) => JSON.stringify(arg)).join(', ')})`);
  };
  const deps: AvatarActionDeps = {
    uploadAvatarFile: step('uploadAvatarFile') as AvatarActionDeps['uploadAvatarFile'],
    deleteAvatarFile: step('deleteAvatarFile') as AvatarActionDeps['deleteAvatarFile'],
    setProfileImage: step('setProfileImage') as AvatarActionDeps['setProfileImage'],
    notifyAvatarUpdated: step('notifyAvatarUpdated'),
    patchUser: sync('patchUser'),
    setAvatarOverride: sync('setAvatarOverride'),
    clearAvatarOverride: sync('clearAvatarOverride'),
    refreshAllAvatars: sync('refreshAllAvatars'),
  };
  return { calls, deps };
}

const picture: CroppedAvatar = { file: new Blob(['x'], { type: 'image/webp' }), fileName: 'avatar.webp' };

describe('saveAvatar', () => {
  it('uploads, sets the image, patches the user, overrides the own photo, then tells the server', async () => {
    const { calls, deps } = recorder();
    await saveAvatar(picture, 'u_1', deps);
    expect(calls).toEqual([
      'uploadAvatarFile(blob, "avatar.webp")',
      'setProfileImage("https://acc/files/new.webp")',
      'patchUser({"image":"https://acc/files/new.webp"})',
      'setAvatarOverride("u_1", "https://acc/files/new.webp")',
      'notifyAvatarUpdated()',
    ]);
  });

  it('without a user id refreshes every avatar instead; a failed notice is no failure', async () => {
    const { calls, deps } = recorder({ notifyAvatarUpdated: new Error('offline') });
    await saveAvatar(picture, undefined, deps);
    expect(calls.slice(3)).toEqual(['refreshAllAvatars()', 'notifyAvatarUpdated()']);
  });

  it.each<[Step, number]>([
    ['uploadAvatarFile', 1],
    ['setProfileImage', 2],
  ])('a failing %s stops the sequence before anything is shown', async (failing, made) => {
    const { calls, deps } = recorder({ [failing]: new Error('头像上传失败（500）') });
    await expect(saveAvatar(picture, 'u_1', deps)).rejects.toThrow('头像上传失败（500）');
    expect(calls).toHaveLength(made);
  });
});

describe('removeAvatar', () => {
  const image = 'https://acc/files/old.webp';

  it('clears the profile image before it deletes the file', async () => {
    const { calls, deps } = recorder();
    await removeAvatar(image, 'u_1', deps);
    expect(calls).toEqual([
      'setProfileImage("")',
      'patchUser({"image":null})',
      `deleteAvatarFile("${image}")`,
      'clearAvatarOverride("u_1")',
      'refreshAllAvatars()',
      'notifyAvatarUpdated()',
    ]);
  });

  it('a failing deletion after a successful clear still completes: only an unused file is left', async () => {
    const { calls, deps } = recorder({ deleteAvatarFile: new Error('删除头像文件失败（500）') });
    await expect(removeAvatar(image, 'u_1', deps)).resolves.toBeUndefined();
    expect(calls).toContain('patchUser({"image":null})');
    expect(calls.at(-1)).toBe('notifyAvatarUpdated()');
  });

  it('a failing clear leaves the file and the profile as they were', async () => {
    const { calls, deps } = recorder({ setProfileImage: new Error('更新头像资料失败（503）') });
    await expect(removeAvatar(image, 'u_1', deps)).rejects.toThrow('更新头像资料失败（503）');
    expect(calls).toEqual(['setProfileImage("")']);
  });
});
