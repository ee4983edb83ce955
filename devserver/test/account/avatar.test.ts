import { beforeAll, describe, expect, it } from 'vitest';
import { decodePng } from '../../src/account/images/png.js';
import type { RgbaImage } from '../../src/account/images/rgba.js';
import { bearer, jsonOf, signIn, useDevServer } from '../harness.js';
import { SCRYPT_BOUND_TIMEOUT_MS } from './account-client.js';
import { BLUE_WEBP, deleteAvatarFile, fetchAvatar, jpegOf, painted, pngOf, setProfileImage, uploadAvatar } from './avatar-upload.js';

function pixel(image: RgbaImage, x: number, y: number): number[] {
  const at = (y * image.width + x) * 4;
  return [...image.data.subarray(at, at + 4)];
}

function near(actual: number[], expected: number[], tolerance = 6): boolean {
  return actual.every((value, index) => Math.abs(value - (expected[index] ?? 255)) <= tolerance);
}

/** Where the glyph's ink lies against the corner's colour, and how much of it is solid white. */
function glyphMeasure(image: RgbaImage): { box: { width: number; height: number }; solid: number; inked: number } {
  const background = pixel(image, 0, 0);
  const room = background.slice(0, 3).reduce((sum, value) => sum + 255 - value, 0);
  let [left, top, right, bottom] = [image.width, image.height, -1, -1];
  let solid = 0;
  let inked = 0;
  for (let y = 0; y < image.height; y++) {
    for (let x = 0; x < image.width; x++) {
      const ink = pixel(image, x, y).slice(0, 3).reduce((sum, value, index) => sum + value - background[index]!, 0) / room;
      if (ink >= 0.25) inked += 1;
      if (ink >= 0.9) solid += 1;
      if (ink < 0.5) continue;
      [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
    }
  }
  return { box: { width: right - left + 1, height: bottom - top + 1 }, solid, inked };
}

async function avatarPixels(response: Response): Promise<RgbaImage> {
  expect(response.status).toBe(200);
  expect(response.headers.get('content-type')).toBe('image/png');
  return decodePng(Buffer.from(await response.arrayBuffer()));
}

describe('avatars', { timeout: SCRYPT_BOUND_TIMEOUT_MS }, () => {
  const harness = useDevServer({ testMode: true });
  const server = () => harness.server;

  // The first drawn initial loads the font files; that wait belongs to no single test.
  beforeAll(async () => {
    await fetchAvatar(server(), 'u_lin', '?size=16');
  }, 60_000);

  async function uploadAndUse(userId: string, bytes: Buffer, filename: string): Promise<{ token: string; url: string }> {
    const token = await signIn(server(), userId);
    const response = await uploadAvatar(server(), token, bytes, filename);
    expect(response.status).toBe(200);
    const { url } = await jsonOf(response);
    expect((await setProfileImage(server(), token, url)).status).toBe(200);
    return { token, url };
  }

  describe('GET /api/avatar/:id', () => {
    it.each([
      ['?size=60', 60],
      ['?size=16', 16],
      ['?size=512&v=3&r=1', 512],
      ['?size=1000', 512],
      ['?size=5', 16],
      ['?size=0', 16],
      ['', 128],
    ])('with %s is a PNG of %i pixels square', async (query, edge) => {
      const response = await fetchAvatar(server(), 'u_lin', query);
      const bytes = Buffer.from(await response.arrayBuffer());
      expect(bytes.subarray(12, 16).toString('latin1')).toBe('IHDR');
      expect([bytes.readUInt32BE(16), bytes.readUInt32BE(20)]).toEqual([edge, edge]);
      expect(response.headers.get('cache-control')).toBe('no-cache');
    });

    it('draws the initial in white on the user\'s colour', async () => {
      const image = await avatarPixels(await fetchAvatar(server(), 'u_lin', '?size=128'));
      expect(pixel(image, 0, 0)).toEqual([0x4f, 0x7c, 0xff, 255]);
      expect(pixel(image, 127, 127)).toEqual([0x4f, 0x7c, 0xff, 255]);
      let white = 0;
      for (let i = 0; i < 128 * 128; i++) if (near(pixel(image, i % 128, Math.floor(i / 128)), [255, 255, 255, 255], 10)) white += 1;
      // The glyph covers part of the middle and nothing near the edges.
      expect(white).toBeGreaterThan(100);
      expect(white).toBeLessThan(128 * 128 * 0.15);
    });

    // The initial is drawn as large and solid as the page draws a group's glyph: half the
    // edge per em, bold, so it reads at the 40 px of a list row.
    it.each([
      ['u_lin', 40],
      ['u_chen', 84],
      ['u_zhou', 128],
    ])('draws the initial of %s at %i px large and in solid white', async (userId, edge) => {
      const image = await avatarPixels(await fetchAvatar(server(), userId, `?size=${edge}`));
      const { box, solid, inked } = glyphMeasure(image);
      expect(Math.max(box.width, box.height)).toBeGreaterThanOrEqual(edge * 0.4);
      expect(solid / inked).toBeGreaterThan(0.5);
    });

    it.each([
      ['an unknown user', '/api/avatar/u_nobody?size=40', 404, 'NOT_FOUND'],
      ['a size that is no number', '/api/avatar/u_lin?size=big', 400, 'INVALID_SIZE'],
      ['a negative size', '/api/avatar/u_lin?size=-4', 400, 'INVALID_SIZE'],
    ])('answers %s with %i', async (_, path, status, code) => {
      const response = await fetch(server().accountUrl + path);
      expect(response.status).toBe(status);
      expect((await jsonOf(response)).code).toBe(code);
    });
  });

  describe('upload', () => {
    it.each([
      ['JPEG', () => jpegOf(painted(30, 20, () => [200, 40, 40])), 'avatar.jpg', 'image/jpeg', [200, 40, 40]],
      ['WebP', () => BLUE_WEBP, 'avatar.webp', 'image/webp', [0x33, 0x66, 0xcc]],
      ['PNG', () => pngOf(painted(10, 10, () => [10, 160, 90])), 'avatar.png', 'image/png', [10, 160, 90]],
    ])('takes a %s, serves the file as sent, and the avatar from it at any size', async (_, bytesOf, filename, type, colour) => {
      const bytes = bytesOf();
      const { url } = await uploadAndUse('u_chen', bytes, filename);
      expect(url).toMatch(new RegExp(`^${server().accountUrl}/api/account/avatar/files/[\\w-]+$`));

      const file = await fetch(url);
      expect(file.headers.get('content-type')).toBe(type);
      expect(Buffer.from(await file.arrayBuffer()).equals(bytes)).toBe(true);

      for (const edge of [16, 48, 200]) {
        const image = await avatarPixels(await fetchAvatar(server(), 'u_chen', `?size=${edge}`));
        expect(image.width).toBe(edge);
        expect(near(pixel(image, edge >> 1, edge >> 1), [...colour, 255], 12)).toBe(true);
      }
    });

    it('serves the middle square of a wide picture', async () => {
      // Green edges, a red middle third: the centred square shows red at its middle and green at its sides.
      const wide = painted(300, 100, (x) => (x >= 100 && x < 200 ? [220, 0, 0] : [0, 200, 0]));
      await uploadAndUse('u_chen', pngOf(wide), 'avatar.png');
      const image = await avatarPixels(await fetchAvatar(server(), 'u_chen', '?size=100'));
      expect(near(pixel(image, 50, 50), [220, 0, 0, 255])).toBe(true);
      expect(near(pixel(image, 2, 50), [220, 0, 0, 255])).toBe(true);
    });

    it.each([
      ['no token', undefined, () => pngOf(painted(4, 4, () => [0, 0, 0])), 'file', 401, 'UNAUTHORIZED'],
      ['a GIF', 'token', () => Buffer.from('GIF89a\x01\x00\x01\x00\x00\x00\x00;', 'latin1'), 'file', 415, 'UNSUPPORTED_IMAGE'],
      ['text', 'token', () => Buffer.from('hello'), 'file', 415, 'UNSUPPORTED_IMAGE'],
      ['a cut-off JPEG', 'token', () => jpegOf(painted(16, 16, () => [1, 1, 1])).subarray(0, 40), 'file', 400, 'INVALID_IMAGE'],
      ['a broken PNG', 'token', () => Buffer.concat([pngOf(painted(4, 4, () => [1, 1, 1])).subarray(0, 33), Buffer.from('IDATbroken')]), 'file', 400, 'INVALID_IMAGE'],
      ['a picture wider than 4096 pixels', 'token', () => pngOf(painted(4100, 1, () => [1, 1, 1])), 'file', 400, 'IMAGE_TOO_LARGE'],
      ['no part named file', 'token', () => pngOf(painted(4, 4, () => [0, 0, 0])), 'photo', 400, 'NO_FILE'],
      ['an empty file', 'token', () => Buffer.alloc(0), 'file', 400, 'NO_FILE'],
    ])('refuses %s', async (_, withToken, bytesOf, field, status, code) => {
      const token = withToken === undefined ? undefined : await signIn(server(), 'u_chen');
      const response = await uploadAvatar(server(), token, bytesOf(), 'avatar.jpg', field);
      expect(response.status).toBe(status);
      const body = await jsonOf(response);
      expect(body.code ?? body.error.code).toBe(code);
    });

    it('refuses a body that is not multipart', async () => {
      const token = await signIn(server(), 'u_chen');
      const response = await fetch(`${server().accountUrl}/api/account/avatar`, {
        method: 'POST',
        headers: { ...bearer(token), 'Content-Type': 'image/png' },
        body: pngOf(painted(4, 4, () => [0, 0, 0])),
      });
      expect(response.status).toBe(400);
      expect((await jsonOf(response)).code).toBe('INVALID_CONTENT_TYPE');
    });
  });

  describe('removal', () => {
    it('deletes the file and clears the profile image that names it, back to the initial', async () => {
      const { token, url } = await uploadAndUse('u_zhou', pngOf(painted(8, 8, () => [0, 0, 0])), 'avatar.png');
      const removed = await deleteAvatarFile(server(), token, url);
      expect(removed.status).toBe(200);
      expect((await fetch(url)).status).toBe(404);
      const session = await jsonOf(await fetch(`${server().accountUrl}/api/auth/get-session`, { headers: bearer(token) }));
      expect(session.user.image).toBeNull();
      const image = await avatarPixels(await fetchAvatar(server(), 'u_zhou', '?size=32'));
      expect(pixel(image, 0, 0)).toEqual([0xe0, 0x58, 0x8a, 255]);
    });

    it('keeps the profile image when an older file is deleted', async () => {
      const token = await signIn(server(), 'u_zhou');
      const old = (await jsonOf(await uploadAvatar(server(), token, pngOf(painted(8, 8, () => [0, 0, 0])), 'avatar.png'))).url;
      const { url: current } = await uploadAndUse('u_zhou', pngOf(painted(8, 8, () => [250, 250, 0])), 'avatar.png');
      expect((await deleteAvatarFile(server(), token, old)).status).toBe(200);
      const session = await jsonOf(await fetch(`${server().accountUrl}/api/auth/get-session`, { headers: bearer(token) }));
      expect(session.user.image).toBe(current);
    });

    it.each([
      ['another user\'s file', 'other', 404, 'AVATAR_NOT_FOUND'],
      ['an unknown file', 'unknown', 404, 'AVATAR_NOT_FOUND'],
      ['an empty address', 'empty', 400, 'VALIDATION_ERROR'],
    ])('refuses %s', async (_, which, status, code) => {
      const owner = await uploadAndUse('u_lin', pngOf(painted(8, 8, () => [0, 0, 0])), 'avatar.png');
      const token = await signIn(server(), 'u_chen');
      const url = { other: owner.url, unknown: `${server().accountUrl}/api/account/avatar/files/nope`, empty: '' }[which]!;
      const response = await deleteAvatarFile(server(), token, url);
      expect(response.status).toBe(status);
      expect((await jsonOf(response)).code).toBe(code);
      expect((await fetch(owner.url)).status).toBe(200);
    });
  });
});
