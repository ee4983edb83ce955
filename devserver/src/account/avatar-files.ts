// Addresses of uploaded avatar files: the account server hands them out and only takes back
// its own, so a profile image always names a file that is here.
import type { RequestContext } from '../http.js';
import type { DevState } from '../state.js';
import type { AvatarFile } from './account-state.js';

export const AVATAR_FILE_PREFIX = '/api/account/avatar/files/';

export function avatarFileUrl(ctx: RequestContext, fileId: string): string {
  return `http://${ctx.headers.host ?? '127.0.0.1'}${AVATAR_FILE_PREFIX}${fileId}`;
}

/** The file an address names when it is one of this user's uploads, whatever host it was reached by. */
export function ownAvatarFile(state: DevState, userId: string, address: string): AvatarFile | undefined {
  let path: string;
  try {
    path = new URL(address).pathname;
  } catch {
    return undefined;
  }
  if (!path.startsWith(AVATAR_FILE_PREFIX)) return undefined;
  const file = state.account.avatarFiles.get(path.slice(AVATAR_FILE_PREFIX.length));
  return file?.ownerId === userId ? file : undefined;
}
