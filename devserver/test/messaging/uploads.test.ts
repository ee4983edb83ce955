import { describe, expect, it } from 'vitest';
import { useDevServer } from '../harness.js';
import { clientFor, expectError, upload, uploadForm } from './client.js';

describe('uploads and media', { timeout: 30_000 }, () => {
  const harness = useDevServer({ testMode: true });
  const bytes = Buffer.from(Array.from({ length: 10 }, (_, index) => index));

  it('stores a multipart file with its size parts and serves it without a token', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const reply = await upload(harness.server, lin, uploadForm('照片 1.png', 'image/png', bytes, { width: 640, height: 480 }));
    expect(reply.status).toBe(201);
    expect(reply.json.upload).toMatchObject({ name: '照片 1.png', mime: 'image/png', size: 10, width: 640, height: 480, url: expect.stringMatching(/^\/media\//) });
    const media = await fetch(harness.server.messagingUrl + reply.json.upload.url);
    expect(media.status).toBe(200);
    expect(media.headers.get('content-type')).toBe('image/png');
    expect(media.headers.get('accept-ranges')).toBe('bytes');
    expect(Buffer.from(await media.arrayBuffer())).toEqual(bytes);

    const { message } = await lin.ok('POST', '/api/conversations/c_team/messages', { type: 'image', uploadId: reply.json.upload.id, clientId: 'img' });
    expect(message).toMatchObject({ type: 'image', text: '[图片]', image: { uploadId: reply.json.upload.id, url: reply.json.upload.url, width: 640, height: 480, size: 10 } });
  });

  it('answers byte ranges', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const { upload: stored } = (await upload(harness.server, lin, uploadForm('a.webm', 'video/webm', bytes))).json;
    expect(stored).toMatchObject({ width: null, height: null });
    const cases: [string, number, string | null, number[]][] = [
      ['bytes=0-3', 206, 'bytes 0-3/10', [0, 1, 2, 3]],
      ['bytes=7-', 206, 'bytes 7-9/10', [7, 8, 9]],
      ['bytes=-2', 206, 'bytes 8-9/10', [8, 9]],
      ['bytes=8-100', 206, 'bytes 8-9/10', [8, 9]],
      ['bytes=10-', 416, 'bytes */10', []],
      ['bytes=0-1,4-5', 200, null, [...bytes]],
      ['items=0-1', 200, null, [...bytes]],
    ];
    for (const [range, status, contentRange, body] of cases) {
      const response = await fetch(harness.server.messagingUrl + stored.url, { headers: { Range: range } });
      expect({ range, status: response.status, contentRange: response.headers.get('content-range'), body: [...Buffer.from(await response.arrayBuffer())] }).toEqual({
        range,
        status,
        contentRange,
        body,
      });
    }
  });

  it('serves what a browser would run as a download, and keeps file names to a name', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const { upload: page } = (await upload(harness.server, lin, uploadForm('../../evil.html', 'text/html', Buffer.from('<script>alert(1)</script>')))).json;
    expect(page.name).toBe('evil.html');
    const response = await fetch(harness.server.messagingUrl + page.url);
    expect(response.headers.get('content-type')).toBe('application/octet-stream');
    expect(response.headers.get('content-disposition')).toMatch(/^attachment;/);
    expect(response.headers.get('x-content-type-options')).toBe('nosniff');
  });

  it('refuses uploads without a file, without a token, and unknown media', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const form = new FormData();
    form.append('width', '3');
    expectError(await upload(harness.server, lin, form), 400, 'NO_FILE');
    const anonymous = await fetch(`${harness.server.messagingUrl}/api/uploads`, { method: 'POST', body: uploadForm('a.txt', 'text/plain', bytes) });
    expect(anonymous.status).toBe(401);
    expectError(await upload(harness.server, lin, uploadForm('a.png', 'image/png', bytes, { width: -1 as number, height: 2 })), 400, 'INVALID_UPLOAD');
    expect((await fetch(`${harness.server.messagingUrl}/media/up_nothing/a.png`)).status).toBe(404);
  });

  it('accepts a file larger than the JSON body limit', async () => {
    const lin = await clientFor(harness.server, 'u_lin');
    const big = Buffer.alloc(3 * 1024 * 1024, 7);
    const reply = await upload(harness.server, lin, uploadForm('big.bin', 'application/octet-stream', big));
    expect(reply.status).toBe(201);
    expect(reply.json.upload.size).toBe(big.length);
  });
});
