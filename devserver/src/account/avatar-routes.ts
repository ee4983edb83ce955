// Avatar files (upload, removal, the uploaded file itself) and every user's avatar image at
// the size the page asks for.
import { randomUUID } from 'node:crypto';
import { requireUser } from '../auth.js';
import { jsonReply, type Reply, type RequestContext } from '../http.js';
import type { Router } from '../router.js';
import type { DevState } from '../state.js';
import { AccountError, accountError, bodyFields, invalidRequest } from './account-errors.js';
import { AVATAR_FILE_PREFIX, avatarFileUrl, ownAvatarFile } from './avatar-files.js';
import { CONTENT_TYPES, MAX_IMAGE_SIDE, decodeImage, imageSize, sniffImageKind } from './images/decode-image.js';
import { initialAvatar } from './images/initial-avatar.js';
import { encodePng } from './images/png.js';
import { squareAt } from './images/scale.js';
import { fileParts, type FilePart } from './multipart.js';

const MIN_AVATAR_SIZE = 16;
const MAX_AVATAR_SIZE = 512;
const DEFAULT_AVATAR_SIZE = 128;

async function uploadedFile(ctx: RequestContext): Promise<FilePart | undefined> {
  if (!/^multipart\/form-data\s*;/i.test(ctx.headers['content-type'] ?? '')) {
    throw new AccountError(400, 'INVALID_CONTENT_TYPE', '请以 multipart/form-data 上传头像');
  }
  try {
    return (await fileParts(ctx.headers, ctx.rawBody)).find((part) => part.field === 'file');
  } catch {
    throw new AccountError(400, 'INVALID_MULTIPART', '上传内容格式无效');
  }
}

async function upload(state: DevState, ctx: RequestContext): Promise<Reply> {
  const user = requireUser(state, ctx.headers);
  const part = await uploadedFile(ctx);
  if (part === undefined || part.bytes.length === 0) return accountError(400, 'NO_FILE', '缺少头像文件');
  const kind = sniffImageKind(part.bytes);
  if (kind === undefined) return accountError(415, 'UNSUPPORTED_IMAGE', '仅支持 JPG、PNG 或 WebP 图片');
  const size = imageSize(kind, part.bytes);
  if (size === undefined) return accountError(400, 'INVALID_IMAGE', '无法读取该图片');
  if (size.width > MAX_IMAGE_SIDE || size.height > MAX_IMAGE_SIDE) {
    return accountError(400, 'IMAGE_TOO_LARGE', `图片边长不能超过 ${MAX_IMAGE_SIDE} 像素`);
  }
  let image;
  try {
    image = await decodeImage(kind, part.bytes);
  } catch {
    return accountError(400, 'INVALID_IMAGE', '无法读取该图片');
  }
  if (image.width === 0 || image.height === 0) return accountError(400, 'INVALID_IMAGE', '无法读取该图片');
  const id = randomUUID();
  state.account.avatarFiles.set(id, { id, ownerId: user.id, contentType: CONTENT_TYPES[kind], bytes: part.bytes, image });
  return jsonReply(200, { url: avatarFileUrl(ctx, id) });
}

function removeFile(state: DevState, ctx: RequestContext): Reply {
  const user = requireUser(state, ctx.headers);
  const url = bodyFields(ctx.body)?.url;
  if (typeof url !== 'string' || url === '') return invalidRequest('缺少头像地址');
  const file = ownAvatarFile(state, user.id, url);
  if (file === undefined) return accountError(404, 'AVATAR_NOT_FOUND', '头像文件不存在');
  // The profile never keeps pointing at a deleted file.
  if (user.image !== null && ownAvatarFile(state, user.id, user.image) === file) user.image = null;
  state.account.avatarFiles.delete(file.id);
  return jsonReply(200, { success: true });
}

function requestedSize(ctx: RequestContext): number {
  const text = ctx.query.get('size');
  if (text === null || text === '') return DEFAULT_AVATAR_SIZE;
  if (!/^\d{1,6}$/.test(text)) throw new AccountError(400, 'INVALID_SIZE', 'size 必须是正整数');
  return Math.min(MAX_AVATAR_SIZE, Math.max(MIN_AVATAR_SIZE, Number(text)));
}

async function avatarImage(state: DevState, ctx: RequestContext): Promise<Reply> {
  const user = state.users.get(ctx.params.id ?? '');
  if (user === undefined) throw new AccountError(404, 'NOT_FOUND', '用户不存在');
  const edge = requestedSize(ctx);
  const file = user.image === null ? undefined : ownAvatarFile(state, user.id, user.image);
  const picture = file === undefined ? await initialAvatar(user.name, user.avatarColor, edge) : squareAt(file.image, edge);
  return {
    status: 200,
    // The page adds a version to the address whenever a photo changes.
    headers: { 'Cache-Control': 'no-cache' },
    body: { kind: 'bytes', bytes: encodePng(picture), contentType: 'image/png' },
  };
}

export function addAvatarRoutes(router: Router, state: DevState): void {
  router
    .post('/api/account/avatar', (ctx) => upload(state, ctx))
    .delete('/api/account/avatar', (ctx) => removeFile(state, ctx))
    .get(`${AVATAR_FILE_PREFIX}:id`, (ctx) => {
      const file = state.account.avatarFiles.get(ctx.params.id ?? '');
      if (file === undefined) throw new AccountError(404, 'NOT_FOUND', '头像文件不存在');
      return { status: 200, headers: { 'Cache-Control': 'no-cache' }, body: { kind: 'bytes', bytes: file.bytes, contentType: file.contentType } };
    })
    .get('/api/avatar/:id', (ctx) => avatarImage(state, ctx));
}
