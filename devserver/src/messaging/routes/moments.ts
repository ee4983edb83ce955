// Moments: posts with up to nine images, seen by the author and the author's friends, with
// likes and comments.
import { jsonReply } from '../../http.js';
import { signedIn, type SectionRoutes } from '../context.js';
import { badRequest, bodyOf, forbidden, idList, notFound, ok, optionalText, pageLimit, param, queryNumber } from '../input.js';
import type { StoredMoment } from '../records.js';
import { momentCommentView, momentView } from '../views.js';
import type { MessagingWorld } from '../world.js';

const DEFAULT_MOMENTS_PAGE = 20;
const MAX_IMAGES = 9;
const MAX_POST_LENGTH = 2000;
const MAX_COMMENT_LENGTH = 500;

function canSee(world: MessagingWorld, viewerId: string, moment: StoredMoment): boolean {
  return moment.authorId === viewerId || world.areFriends(viewerId, moment.authorId);
}

export const addMomentRoutes: SectionRoutes = (router, messaging) => {
  const { world, notify } = messaging;
  const visibleMoment = (viewerId: string, momentId: string): StoredMoment => {
    const moment = world.moments.find((candidate) => candidate.id === momentId);
    if (moment === undefined || !canSee(world, viewerId, moment)) throw notFound('动态不存在');
    return moment;
  };

  router.get('/api/moments', (ctx) => {
    const me = signedIn(messaging, ctx);
    const before = queryNumber(ctx, 'before');
    const limit = pageLimit(ctx, DEFAULT_MOMENTS_PAGE);
    const older = world.moments
      .filter((moment) => canSee(world, me.id, moment) && (before === undefined || moment.seq < before))
      .sort((a, b) => b.seq - a.seq);
    return jsonReply(200, { posts: older.slice(0, limit).map((moment) => momentView(world, moment, me.id)), hasMore: older.length > limit });
  });

  router.post('/api/moments', (ctx) => {
    const me = signedIn(messaging, ctx);
    const body = bodyOf(ctx);
    const text = optionalText(body, 'text')?.trim() ?? '';
    const uploadIds = body.uploadIds === undefined ? [] : idList(body.uploadIds, 'uploadIds');
    if (text === '' && uploadIds.length === 0) throw badRequest('EMPTY_MOMENT', '写点什么或选几张图片吧');
    if ([...text].length > MAX_POST_LENGTH) throw badRequest('TEXT_TOO_LONG', `动态最多 ${MAX_POST_LENGTH} 个字`);
    if (uploadIds.length > MAX_IMAGES) throw badRequest('TOO_MANY_IMAGES', `最多 ${MAX_IMAGES} 张图片`);
    for (const id of uploadIds) {
      if (!world.uploads.get(id)?.mime.startsWith('image/')) throw badRequest('INVALID_UPLOAD', '动态的图片必须是已上传的图片');
    }
    const moment: StoredMoment = {
      id: world.newId('mo'),
      seq: Math.max(0, ...world.moments.map((other) => other.seq)) + 1,
      authorId: me.id,
      text,
      uploadIds,
      likeIds: [],
      comments: [],
      createdAt: world.now(),
    };
    world.moments.push(moment);
    for (const friendId of world.friendsOf(me.id)) notify.toUser(friendId, { type: 'moment.new', post: momentView(world, moment, friendId) });
    return jsonReply(201, { post: momentView(world, moment, me.id) });
  });

  router.delete('/api/moments/:momentId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const moment = visibleMoment(me.id, param(ctx, 'momentId'));
    if (moment.authorId !== me.id) throw forbidden('只能删除自己的动态');
    world.moments = world.moments.filter((other) => other !== moment);
    return jsonReply(200, ok);
  });

  router.add('PUT', '/api/moments/:momentId/like', (ctx) => {
    const me = signedIn(messaging, ctx);
    const moment = visibleMoment(me.id, param(ctx, 'momentId'));
    if (!moment.likeIds.includes(me.id)) moment.likeIds.push(me.id);
    return jsonReply(200, ok);
  });

  router.delete('/api/moments/:momentId/like', (ctx) => {
    const me = signedIn(messaging, ctx);
    const moment = visibleMoment(me.id, param(ctx, 'momentId'));
    moment.likeIds = moment.likeIds.filter((id) => id !== me.id);
    return jsonReply(200, ok);
  });

  router.post('/api/moments/:momentId/comments', (ctx) => {
    const me = signedIn(messaging, ctx);
    const moment = visibleMoment(me.id, param(ctx, 'momentId'));
    const body = bodyOf(ctx);
    const text = optionalText(body, 'text')?.trim() ?? '';
    if (text === '') throw badRequest('EMPTY_COMMENT', '评论不能为空');
    if ([...text].length > MAX_COMMENT_LENGTH) throw badRequest('TEXT_TOO_LONG', `评论最多 ${MAX_COMMENT_LENGTH} 个字`);
    const replyToId = optionalText(body, 'replyToId');
    const repliedTo = replyToId === undefined ? undefined : moment.comments.find((comment) => comment.id === replyToId);
    if (replyToId !== undefined && repliedTo === undefined) throw badRequest('INVALID_REPLY', '回复的评论不存在');
    const comment: StoredMoment['comments'][number] = { id: world.newId('mc'), authorId: me.id, text, createdAt: world.now() };
    if (repliedTo !== undefined) comment.replyTo = { authorId: repliedTo.authorId, authorName: world.user(repliedTo.authorId)?.name ?? '' };
    moment.comments.push(comment);
    return jsonReply(201, { comment: momentCommentView(world, comment) });
  });

  router.delete('/api/moments/:momentId/comments/:commentId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const moment = visibleMoment(me.id, param(ctx, 'momentId'));
    const comment = moment.comments.find((candidate) => candidate.id === param(ctx, 'commentId'));
    if (comment === undefined) throw notFound('评论不存在');
    if (comment.authorId !== me.id && moment.authorId !== me.id) throw forbidden('只能删除自己的评论或自己动态下的评论');
    moment.comments = moment.comments.filter((other) => other !== comment);
    return jsonReply(200, ok);
  });
};
