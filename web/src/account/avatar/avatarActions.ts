import { apiNotifyAvatarUpdated } from '../../messaging/api/endpoints/users';
import type { AccountUser } from '../accountUser';
import { setProfileImage } from '../profileImage';
import { clearAvatarOverride, refreshAllAvatars, setAvatarOverride } from './avatarCaches';
import { deleteAvatarFile, uploadAvatarFile } from './avatarFetch';
import type { CroppedAvatar } from './cropAvatar';

// Saving and removing the user's own photo, in the order that keeps the account, this
// page's caches and the other clients consistent.

export const SAVE_FALLBACK_TEXT = '上传失败，请稍后重试';
export const REMOVE_FALLBACK_TEXT = '移除失败，请稍后重试';

export interface AvatarActionDeps {
  uploadAvatarFile(file: Blob, fileName: string): Promise<string>;
  deleteAvatarFile(url: string): Promise<void>;
  setProfileImage(image: string): Promise<void>;
  patchUser(fields: Partial<AccountUser>): void;
  setAvatarOverride(userId: string, url: string): void;
  clearAvatarOverride(userId: string): void;
  refreshAllAvatars(): void;
  notifyAvatarUpdated(): Promise<unknown>;
}

export type PageAvatarDeps = Omit<AvatarActionDeps, 'patchUser'>;

export const pageAvatarDeps: PageAvatarDeps = {
  uploadAvatarFile,
  deleteAvatarFile,
  setProfileImage,
  setAvatarOverride,
  clearAvatarOverride,
  refreshAllAvatars,
  notifyAvatarUpdated: () => apiNotifyAvatarUpdated(),
};

/** The failure's own message, else the action's fallback. */
export function actionErrorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : fallback;
}

async function tellOtherClients(deps: AvatarActionDeps): Promise<void> {
  try {
    await deps.notifyAvatarUpdated();
  } catch {
    // The other clients then see the new photo at their next version change.
  }
}

/** Uploads the prepared picture and makes it the account's image; rejects before anything is shown. */
export async function saveAvatar(picture: CroppedAvatar, userId: string | undefined, deps: AvatarActionDeps): Promise<void> {
  const url = await deps.uploadAvatarFile(picture.file, picture.fileName);
  await deps.setProfileImage(url);
  deps.patchUser({ image: url });
  if (userId !== undefined && userId !== '') deps.setAvatarOverride(userId, url);
  else deps.refreshAllAvatars();
  await tellOtherClients(deps);
}

/**
 * Removes the account's image. The profile lets go of the file before the file is deleted:
 * a failed clear leaves both as they were, and a failed deletion leaves only an unused file,
 * never a profile that points at a deleted one.
 */
export async function removeAvatar(image: string, userId: string | undefined, deps: AvatarActionDeps): Promise<void> {
  await deps.setProfileImage('');
  deps.patchUser({ image: null });
  try {
    await deps.deleteAvatarFile(image);
  } catch {
    // Nothing points at the file any more.
  }
  if (userId !== undefined && userId !== '') deps.clearAvatarOverride(userId);
  deps.refreshAllAvatars();
  await tellOtherClients(deps);
}
