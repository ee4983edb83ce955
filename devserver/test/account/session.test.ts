import { describe, expect, it } from 'vitest';
import { bearer, jsonOf, signIn, useDevServer } from '../harness.js';
import { SCRYPT_BOUND_TIMEOUT_MS, postJson } from './account-client.js';
import { setProfileImage, uploadAvatar, pngOf, painted } from './avatar-upload.js';

describe('session, sign-out and profile image', { timeout: SCRYPT_BOUND_TIMEOUT_MS }, () => {
  const harness = useDevServer({ testMode: true });
  const getSession = (token: string) => fetch(`${harness.server.accountUrl}/api/auth/get-session`, { headers: bearer(token) });

  it('signs out only the presented session, and again without error', async () => {
    const kept = await signIn(harness.server, 'u_lin');
    const ended = await signIn(harness.server, 'u_lin');
    const first = await postJson(harness.server, '/api/auth/sign-out', '{}', bearer(ended));
    expect(first).toMatchObject({ status: 200, json: { success: true } });
    expect(await jsonOf(await getSession(ended))).toBeNull();
    expect((await fetch(`${harness.server.messagingUrl}/api/me`, { headers: bearer(ended) })).status).toBe(401);
    expect((await jsonOf(await getSession(kept))).user.id).toBe('u_lin');
    expect((await postJson(harness.server, '/api/auth/sign-out', '{}', bearer(ended))).status).toBe(200);
    expect((await postJson(harness.server, '/api/auth/sign-out', '{}')).status).toBe(200);
  });

  describe('update-user', () => {
    it('sets the image to an uploaded file, shows it in the session, and clears it with an empty text', async () => {
      const token = await signIn(harness.server, 'u_chen');
      const { url } = await jsonOf(await uploadAvatar(harness.server, token, pngOf(painted(8, 8, () => [1, 2, 3])), 'avatar.png'));
      const set = await setProfileImage(harness.server, token, url);
      expect(set.status).toBe(200);
      expect((await jsonOf(set)).user.image).toBe(url);
      expect((await jsonOf(await getSession(token))).user.image).toBe(url);

      expect((await setProfileImage(harness.server, token, '')).status).toBe(200);
      expect((await jsonOf(await getSession(token))).user.image).toBeNull();
    });

    it('takes the file by its path whatever host name it was reached by', async () => {
      const token = await signIn(harness.server, 'u_chen');
      const { url } = await jsonOf(await uploadAvatar(harness.server, token, pngOf(painted(8, 8, () => [1, 2, 3])), 'avatar.png'));
      const viaLocalhost = url.replace('127.0.0.1', 'localhost');
      expect((await setProfileImage(harness.server, token, viaLocalhost)).status).toBe(200);
    });

    it.each([
      ['an outside address', async () => 'https://images.example.com/me.png'],
      ['no address at all', async () => 'not a url'],
      ['an unknown file', async () => `${harness.server.accountUrl}/api/account/avatar/files/unknown`],
      ['another user\'s file', async () => {
        const other = await signIn(harness.server, 'u_zhou');
        return (await jsonOf(await uploadAvatar(harness.server, other, pngOf(painted(8, 8, () => [9, 9, 9])), 'avatar.png'))).url as string;
      }],
    ])('refuses %s as image and keeps the old one', async (_, imageOf) => {
      const token = await signIn(harness.server, 'u_chen');
      const reply = await setProfileImage(harness.server, token, await imageOf());
      expect(reply.status).toBe(400);
      expect((await jsonOf(reply)).code).toBe('INVALID_IMAGE_URL');
      expect((await jsonOf(await getSession(token))).user.image).toBeNull();
    });

    it('needs a signed-in session and a text image', async () => {
      const anonymous = await postJson(harness.server, '/api/auth/update-user', { image: '' });
      expect(anonymous.status).toBe(401);
      expect(anonymous.json.error.code).toBe('UNAUTHORIZED');
      const token = await signIn(harness.server, 'u_chen');
      const noImage = await postJson(harness.server, '/api/auth/update-user', { name: '新名字' }, bearer(token));
      expect(noImage.status).toBe(400);
      expect(noImage.json.code).toBe('VALIDATION_ERROR');
    });
  });
});
