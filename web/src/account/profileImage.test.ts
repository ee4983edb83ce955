// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AccountHttp, AccountReply } from './accountHttp';
import { createProfileImageSetter } from './profileImage';
import { PROFILE_NETWORK_FAILURE_TEXT } from './replyErrors';

const reply = (status: number, body = ''): AccountReply => ({
  status,
  ok: status >= 200 && status <= 299,
  headers: {},
  body,
});

afterEach(() => sessionStorage.clear());

describe('setting the profile image', () => {
  it('is a sign-on request through the account transport, with the stored token', async () => {
    sessionStorage.setItem('nv_bearer_token', 'tok-1');
    const http = vi.fn<AccountHttp>(async () => reply(200, '{}'));
    await createProfileImageSetter(http)('https://acc/files/a.webp');
    expect(http).toHaveBeenCalledTimes(1);
    const [method, url, headers, body] = http.mock.calls[0]!;
    expect(method).toBe('POST');
    expect(url).toMatch(/\/api\/auth\/update-user$/);
    expect(headers).toMatchObject({ 'Content-Type': 'application/json', Authorization: 'Bearer tok-1' });
    expect(JSON.parse(body ?? '')).toEqual({ image: 'https://acc/files/a.webp' });
  });

  it.each([
    ['a refused request shows the server message', async () => reply(400, '{"code":"X","message":"图片地址无效"}'), '图片地址无效'],
    ['a transport failure shows the network text', async () => Promise.reject(new Error('down')), PROFILE_NETWORK_FAILURE_TEXT],
  ])('%s', async (_name, answer, text) => {
    const setter = createProfileImageSetter(vi.fn<AccountHttp>(answer as AccountHttp));
    await expect(setter('')).rejects.toThrow(text);
  });
});
