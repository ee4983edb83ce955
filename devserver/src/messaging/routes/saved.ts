// Blocks, favourites and stickers: lists each user keeps for themselves.
import { jsonReply } from '../../http.js';
import { existingUser, memberConversation, signedIn, type SectionRoutes } from '../context.js';
import { badRequest, bodyOf, notFound, ok, pageLimit, param, queryNumber, requiredText } from '../input.js';
import type { StoredFavorite, StoredSticker } from '../records.js';
import { contentOf, favoriteView, stickerView, userViews } from '../views.js';

const DEFAULT_FAVORITES_PAGE = 20;
const MAX_STICKERS = 300;

export const addSavedRoutes: SectionRoutes = (router, messaging) => {
  const { world } = messaging;

  router.get('/api/blocks', (ctx) => {
    const me = signedIn(messaging, ctx);
    return jsonReply(200, { users: userViews(world, world.blocksOf(me.id), me.id) });
  });

  router.add('PUT', '/api/blocks/:userId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const user = existingUser(messaging, param(ctx, 'userId'));
    if (user.id === me.id) throw badRequest('INVALID_REQUEST', '不能屏蔽自己');
    if (!world.isBlocking(me.id, user.id)) world.blocks.set(me.id, [user.id, ...world.blocksOf(me.id)]);
    return jsonReply(200, ok);
  });

  router.delete('/api/blocks/:userId', (ctx) => {
    const me = signedIn(messaging, ctx);
    world.blocks.set(me.id, world.blocksOf(me.id).filter((id) => id !== param(ctx, 'userId')));
    return jsonReply(200, ok);
  });

  router.get('/api/favorites', (ctx) => {
    const me = signedIn(messaging, ctx);
    const before = queryNumber(ctx, 'before');
    const limit = pageLimit(ctx, DEFAULT_FAVORITES_PAGE);
    const older = world.favorites
      .filter((favorite) => favorite.ownerId === me.id && (before === undefined || favorite.seq < before))
      .sort((a, b) => b.seq - a.seq);
    return jsonReply(200, { favorites: older.slice(0, limit).map(favoriteView), hasMore: older.length > limit });
  });

  router.post('/api/favorites', (ctx) => {
    const me = signedIn(messaging, ctx);
    const body = bodyOf(ctx);
    const conversation = memberConversation(messaging, me.id, requiredText(body, 'conversationId', 'conversationId 必须是会话 id'));
    const messageId = requiredText(body, 'messageId', 'messageId 必须是消息 id');
    const message = conversation.messages.find((candidate) => candidate.id === messageId);
    if (message === undefined) throw notFound('消息不存在');
    if (message.recalled || message.type === 'system' || message.type === 'call') throw badRequest('CANNOT_FAVORITE', '这条消息不能收藏');
    const existing = world.favorites.find((favorite) => favorite.ownerId === me.id && favorite.sourceMessageId === message.id);
    if (existing !== undefined) return jsonReply(200, { favorite: favoriteView(existing) });
    const favorite: StoredFavorite = {
      id: world.newId('fav'),
      seq: Math.max(0, ...world.favorites.map((other) => other.seq)) + 1,
      ownerId: me.id,
      sourceMessageId: message.id,
      sourceSenderId: message.senderId,
      createdAt: world.now(),
      ...contentOf(message),
    };
    world.favorites.push(favorite);
    return jsonReply(201, { favorite: favoriteView(favorite) });
  });

  router.delete('/api/favorites/:favoriteId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const favorite = world.favorites.find((candidate) => candidate.id === param(ctx, 'favoriteId') && candidate.ownerId === me.id);
    if (favorite === undefined) throw notFound('收藏不存在');
    world.favorites = world.favorites.filter((other) => other !== favorite);
    return jsonReply(200, ok);
  });

  router.get('/api/stickers', (ctx) => {
    const me = signedIn(messaging, ctx);
    return jsonReply(200, { stickers: world.stickers.filter((sticker) => sticker.ownerId === me.id).map((sticker) => stickerView(world, sticker)) });
  });

  router.post('/api/stickers', (ctx) => {
    const me = signedIn(messaging, ctx);
    const uploadId = requiredText(bodyOf(ctx), 'uploadId', 'uploadId 必须是上传 id');
    const upload = world.uploads.get(uploadId);
    if (upload === undefined || !upload.mime.startsWith('image/')) throw badRequest('INVALID_UPLOAD', '表情必须是已上传的图片');
    const mine = world.stickers.filter((sticker) => sticker.ownerId === me.id);
    const existing = mine.find((sticker) => sticker.uploadId === uploadId);
    if (existing !== undefined) return jsonReply(200, { sticker: stickerView(world, existing) });
    if (mine.length >= MAX_STICKERS) throw badRequest('TOO_MANY_STICKERS', `最多保存 ${MAX_STICKERS} 个表情`);
    const sticker: StoredSticker = { id: world.newId('st'), ownerId: me.id, uploadId };
    world.stickers.push(sticker);
    return jsonReply(201, { sticker: stickerView(world, sticker) });
  });

  router.delete('/api/stickers/:stickerId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const sticker = world.stickers.find((candidate) => candidate.id === param(ctx, 'stickerId') && candidate.ownerId === me.id);
    if (sticker === undefined) throw notFound('表情不存在');
    world.stickers = world.stickers.filter((other) => other !== sticker);
    return jsonReply(200, ok);
  });
};
