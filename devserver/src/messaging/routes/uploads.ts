// File uploads and the media they are served as. Media addresses hold an unguessable id and
// need no token, so <img>, <audio> and <video> elements can load them; they answer ranges.
import { jsonReply, type Reply } from '../../http.js';
import { signedIn, type SectionRoutes } from '../context.js';
import { rangeOf } from '../byte-range.js';
import { badRequest, notFound } from '../input.js';
import { parseMultipart } from '../multipart.js';
import { MEDIA_PREFIX, storeUpload } from '../stored-uploads.js';
import type { StoredUpload } from '../records.js';
import { uploadView } from '../views.js';

export const UPLOAD_PATH = '/api/uploads';
export const MAX_UPLOAD_BYTES = 64 * 1024 * 1024;
const MAX_NAME_LENGTH = 200;
const MAX_PIXELS_SIDE = 100_000;

/** The last path segment without control characters, so the name is only ever a name. */
function cleanFileName(raw: string | undefined): string {
  const base = (raw ?? '').split(/[\\/]/).pop() ?? '';
  const name = [...base.replace(/[\u0000-\u001f\u007f]/g, '').trim()].slice(0, MAX_NAME_LENGTH).join('');
  return name === '' || name === '.' || name === '..' ? 'file' : name;
}

function dimension(value: string | undefined, key: string): number | null {
  if (value === undefined) return null;
  const text = value.trim();
  if (!/^\d{1,6}$/.test(text) || Number(text) > MAX_PIXELS_SIDE) throw badRequest('INVALID_UPLOAD', `${key} 必须是像素数`);
  return Number(text) === 0 ? null : Number(text);
}

// Only media types that a browser shows without running anything are served as themselves;
// everything else (HTML, SVG, scripts) comes as a download.
const INLINE_TYPE = /^(image\/(png|jpeg|gif|webp|bmp|avif)|audio\/[\w.+-]+|video\/[\w.+-]+)$/i;

function mediaReply(upload: StoredUpload, rangeHeader: string | undefined): Reply {
  const inline = INLINE_TYPE.test(upload.mime);
  const headers: Record<string, string> = {
    'Accept-Ranges': 'bytes',
    'X-Content-Type-Options': 'nosniff',
    'Cache-Control': 'private, max-age=31536000, immutable',
  };
  if (!inline) headers['Content-Disposition'] = `attachment; filename*=UTF-8''${encodeURIComponent(upload.name)}`;
  const contentType = inline ? upload.mime : 'application/octet-stream';
  const size = upload.data.length;
  const range = rangeOf(rangeHeader, size);
  switch (range.kind) {
    case 'whole':
      return { status: 200, headers, body: { kind: 'bytes', bytes: upload.data, contentType } };
    case 'part':
      return {
        status: 206,
        headers: { ...headers, 'Content-Range': `bytes ${range.start}-${range.end}/${size}` },
        body: { kind: 'bytes', bytes: upload.data.subarray(range.start, range.end + 1), contentType },
      };
    case 'unsatisfiable':
      return { status: 416, headers: { ...headers, 'Content-Range': `bytes */${size}` }, body: { kind: 'empty' } };
  }
}

export const addUploadRoutes: SectionRoutes = (router, messaging) => {
  const { world } = messaging;

  router.post(UPLOAD_PATH, (ctx) => {
    const me = signedIn(messaging, ctx);
    const parts = parseMultipart(ctx.headers, ctx.rawBody);
    const file = parts.find((part) => part.name === 'file' && part.filename !== undefined);
    if (file === undefined) throw badRequest('NO_FILE', '没有收到文件');
    const field = (name: string) => parts.find((part) => part.name === name && part.filename === undefined)?.data.toString('utf8');
    const mime = (file.contentType ?? '').split(';')[0]?.trim().toLowerCase() || 'application/octet-stream';
    const upload = storeUpload(world, {
      ownerId: me.id,
      name: cleanFileName(file.filename),
      mime,
      data: Buffer.from(file.data),
      width: dimension(field('width'), 'width'),
      height: dimension(field('height'), 'height'),
    });
    return jsonReply(201, { upload: uploadView(upload) });
  });

  router.get(`${MEDIA_PREFIX}:uploadId/:name`, (ctx) => {
    const upload = world.uploads.get(ctx.params.uploadId ?? '');
    if (upload === undefined) throw notFound('文件不存在');
    const range = ctx.headers.range;
    return mediaReply(upload, typeof range === 'string' ? range : undefined);
  });
};
