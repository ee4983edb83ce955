// Friend groups and conversation groups: a user's own named tags, ordered, on friends or on
// conversations. Both have the same five operations under their own path.
import { jsonReply } from '../../http.js';
import { signedIn, type Messaging, type SectionRoutes } from '../context.js';
import { badRequest, bodyOf, cleanName, notFound, ok, param } from '../input.js';
import type { StoredTag } from '../records.js';
import { tagView, tagViews } from '../views.js';
import type { Router } from '../../router.js';
import type { RequestContext } from '../../http.js';

const MAX_TAG_NAME_LENGTH = 20;
const MAX_TAGS = 50;

interface TagKind {
  kind: 'friend' | 'conversation';
  base: string;
  /** Whether the user may tag this id: a friend, or a conversation of theirs. */
  canTag: (messaging: Messaging, ownerId: string, memberId: string) => boolean;
  notTaggable: string;
}

function addTagRoutes(router: Router, messaging: Messaging, spec: TagKind): void {
  const { world } = messaging;
  const tagOf = (tags: StoredTag[], ctx: RequestContext): { tag: StoredTag; index: number } => {
    const index = tags.findIndex((tag) => tag.id === param(ctx, 'groupId'));
    const tag = tags[index];
    if (tag === undefined) throw notFound('分组不存在');
    return { tag, index };
  };

  router.get(spec.base, (ctx) => jsonReply(200, tagViews(world.tagsOf(spec.kind, signedIn(messaging, ctx).id))));

  router.post(spec.base, (ctx) => {
    const tags = world.tagsOf(spec.kind, signedIn(messaging, ctx).id);
    const name = cleanName(bodyOf(ctx).name, MAX_TAG_NAME_LENGTH, '分组名称');
    if (tags.length >= MAX_TAGS) throw badRequest('TOO_MANY_GROUPS', `分组最多 ${MAX_TAGS} 个`);
    const tag: StoredTag = { id: world.newId(spec.kind === 'friend' ? 'fg' : 'cg'), name, memberIds: [] };
    tags.push(tag);
    return jsonReply(201, { group: tagView(tag, tags.length - 1) });
  });

  router.add('PATCH', `${spec.base}/:groupId`, (ctx) => {
    const tags = world.tagsOf(spec.kind, signedIn(messaging, ctx).id);
    const { tag, index } = tagOf(tags, ctx);
    const body = bodyOf(ctx);
    if (body.name === undefined && body.sortOrder === undefined) throw badRequest('INVALID_REQUEST', '没有要修改的内容');
    const name = body.name === undefined ? tag.name : cleanName(body.name, MAX_TAG_NAME_LENGTH, '分组名称');
    let position = index;
    if (body.sortOrder !== undefined) {
      if (!Number.isSafeInteger(body.sortOrder) || (body.sortOrder as number) < 1) throw badRequest('INVALID_REQUEST', 'sortOrder 必须是从 1 开始的位置');
      // A position past the end moves it last, as a drop at the bottom of the list would.
      position = Math.min(body.sortOrder as number, tags.length) - 1;
    }
    tag.name = name;
    tags.splice(index, 1);
    tags.splice(position, 0, tag);
    return jsonReply(200, { group: tagView(tag, position) });
  });

  router.delete(`${spec.base}/:groupId`, (ctx) => {
    const tags = world.tagsOf(spec.kind, signedIn(messaging, ctx).id);
    tags.splice(tagOf(tags, ctx).index, 1);
    return jsonReply(200, ok);
  });

  router.add('PUT', `${spec.base}/:groupId/members/:memberId`, (ctx) => {
    const me = signedIn(messaging, ctx);
    const { tag } = tagOf(world.tagsOf(spec.kind, me.id), ctx);
    const memberId = param(ctx, 'memberId');
    if (!spec.canTag(messaging, me.id, memberId)) throw notFound(spec.notTaggable);
    if (!tag.memberIds.includes(memberId)) tag.memberIds.push(memberId);
    return jsonReply(200, ok);
  });

  router.delete(`${spec.base}/:groupId/members/:memberId`, (ctx) => {
    const { tag } = tagOf(world.tagsOf(spec.kind, signedIn(messaging, ctx).id), ctx);
    tag.memberIds = tag.memberIds.filter((id) => id !== param(ctx, 'memberId'));
    return jsonReply(200, ok);
  });
}

export const addTagSectionRoutes: SectionRoutes = (router, messaging) => {
  addTagRoutes(router, messaging, {
    kind: 'friend',
    base: '/api/friend-groups',
    canTag: ({ world }, ownerId, friendId) => world.areFriends(ownerId, friendId),
    notTaggable: '好友不存在',
  });
  addTagRoutes(router, messaging, {
    kind: 'conversation',
    base: '/api/conversation-groups',
    canTag: ({ world }, ownerId, conversationId) => world.conversations.get(conversationId)?.memberIds.includes(ownerId) === true,
    notTaggable: '会话不存在',
  });
};
