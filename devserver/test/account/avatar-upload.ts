// Pictures and uploads for the avatar tests.
import jpeg from 'jpeg-js';
import type { DevServer } from '../../src/index.js';
import { encodePng } from '../../src/account/images/png.js';
import type { RgbaImage } from '../../src/account/images/rgba.js';
import { bearer } from '../harness.js';

/** A 24 × 16 lossy WebP of #3366cc. */
export const BLUE_WEBP = Buffer.from(
  'UklGRkgAAABXRUJQVlA4IDwAAAAQAwCdASoYABAAPjEUiEKiISEYBAAgAwSgB2APwAARvIAA/vCwN//++gHuwX3YL/ih//+fmd24v5zAAAA=',
  'base64',
);

/** A picture painted by a function of the pixel position. */
export function painted(width: number, height: number, paint: (x: number, y: number) => [number, number, number]): RgbaImage {
  const data = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) data.set([...paint(x, y), 255], (y * width + x) * 4);
  }
  return { width, height, data };
}

export function jpegOf(image: RgbaImage): Buffer {
  return jpeg.encode({ width: image.width, height: image.height, data: Buffer.from(image.data) }, 95).data;
}

export function pngOf(image: RgbaImage): Buffer {
  return encodePng(image);
}

export async function uploadAvatar(server: DevServer, token: string | undefined, bytes: Buffer, filename = 'avatar.jpg', field = 'file'): Promise<Response> {
  const form = new FormData();
  form.append(field, new Blob([bytes]), filename);
  return fetch(`${server.accountUrl}/api/account/avatar`, { method: 'POST', headers: token ? bearer(token) : {}, body: form });
}

export async function setProfileImage(server: DevServer, token: string, image: string): Promise<Response> {
  return fetch(`${server.accountUrl}/api/auth/update-user`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...bearer(token) },
    body: JSON.stringify({ image }),
  });
}

export async function deleteAvatarFile(server: DevServer, token: string, url: string): Promise<Response> {
  return fetch(`${server.accountUrl}/api/account/avatar`, {
    method: 'DELETE',
    headers: { 'Content-Type': 'application/json', ...bearer(token) },
    body: JSON.stringify({ url }),
  });
}

/** The avatar image of a user at a size, read back as pixels. */
export async function fetchAvatar(server: DevServer, userId: string, query: string): Promise<Response> {
  return fetch(`${server.accountUrl}/api/avatar/${encodeURIComponent(userId)}${query}`);
}
