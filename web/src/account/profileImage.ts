import { ACCOUNT_BASE_URL } from './accountBase';
import { bearer } from './accountClient';
import { accountHttp, replyJson, type AccountHttp } from './accountHttp';
import { PROFILE_NETWORK_FAILURE_TEXT, profileRequestErrorText } from './replyErrors';
import { readToken } from './token';

// The profile-image requests of the account server: set or clear the image of the account
// (a sign-on request like any other, so it goes through the account transport), upload an
// avatar file and delete one. The file requests carry a multipart body and the DELETE
// method, which the sign-on proxy does not, so they take a fetch of their own.

export type AccountFetch = (url: string, init: RequestInit) => Promise<Response>;

function optionalBearer(): Record<string, string> {
  const token = readToken();
  return token === null ? {} : bearer(token);
}

async function send(fetchImpl: AccountFetch, url: string, init: RequestInit): Promise<Response> {
  try {
    return await fetchImpl(url, init);
  } catch {
    throw new Error(PROFILE_NETWORK_FAILURE_TEXT);
  }
}

async function bodyOf(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return text === '' ? undefined : (JSON.parse(text) as unknown);
  } catch {
    return undefined;
  }
}

export function createProfileImageClient(fetchImpl: AccountFetch) {
  const jsonInit = (method: string, body: unknown): RequestInit => ({
    method,
    headers: { 'Content-Type': 'application/json', ...optionalBearer() },
    body: JSON.stringify(body),
  });

  return {
    /** Uploads a prepared avatar file ("avatar.webp" or "avatar.jpg") and returns its address. */
    async uploadAvatarFile(file: Blob, fileName: string): Promise<string> {
      const form = new FormData();
      form.append('file', file, fileName);
      const response = await send(fetchImpl, `${ACCOUNT_BASE_URL}/api/account/avatar`, {
        method: 'POST',
        headers: optionalBearer(),
        body: form,
      });
      const body = await bodyOf(response);
      if (!response.ok) throw new Error(profileRequestErrorText(response.status, body, '头像上传失败'));
      const url = typeof body === 'object' && body !== null ? (body as { url?: unknown }).url : undefined;
      if (typeof url !== 'string' || url === '') throw new Error('上传成功但未返回头像地址，请稍后重试');
      return url;
    },

    async deleteAvatarFile(url: string): Promise<void> {
      const response = await send(fetchImpl, `${ACCOUNT_BASE_URL}/api/account/avatar`, jsonInit('DELETE', { url }));
      if (!response.ok) throw new Error(profileRequestErrorText(response.status, await bodyOf(response), '删除头像文件失败'));
    },
  };
}

/** Sets the account's image to an address, or removes it with the empty text. */
export function createProfileImageSetter(http: AccountHttp) {
  return async (image: string): Promise<void> => {
    let reply;
    try {
      reply = await http(
        'POST',
        `${ACCOUNT_BASE_URL}/api/auth/update-user`,
        { 'Content-Type': 'application/json', ...optionalBearer() },
        JSON.stringify({ image }),
      );
    } catch {
      throw new Error(PROFILE_NETWORK_FAILURE_TEXT);
    }
    if (!reply.ok) throw new Error(profileRequestErrorText(reply.status, replyJson(reply), '更新头像资料失败'));
  };
}

export const setProfileImage = createProfileImageSetter(accountHttp);
