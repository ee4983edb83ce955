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

/**
 * A client reorders by sending only the groups that moved, each with its new 1-based position,
 * one after another; the others keep theirs. So the positions asked for are kept, per list,
 * until the list is next read, added to or shortened, and the list is ordered by them (among
 * equal positions, the group asked for last comes first). Until then a later request of the
 * same run sees the positions of the earlier ones, not a renumbered list.
 */
const askedPositions = new WeakMap<StoredTag[], Map<string, number>>();

function placeAt(tags: StoredTag[], tag: StoredTag, sortOrder: number): void {
  let positions = askedPositions.get(tags);
  if (positions === undefined) {
    positions = new Map(tags.map((held, index) => [held.id, index + 1]));
    askedPositions.set(tags, positions);
  }
  positions.set(tag.id, sortOrder);
  const position = (held: StoredTag) => positions.get(held.id) ?? Number.MAX_SAFE_INTEGER;
  tags.sort((a, b) => position(a) - position(b) || (a === tag ? -1 : b === tag ? 1 : 0));
}

/** The list order becomes the positions again. */
function settledTags(tags: StoredTag[]): StoredTag[] {
  askedPositions.delete(tags);
  return tags;
}

function addTagRoutes(router: Router, messaging: Messaging, tagKind: TagKind): void {
  const { world } = messaging;
  const tagOf = (tags: StoredTag[], ctx: RequestContext): { tag: StoredTag; index: number } => {
    const index = tags.findIndex((tag) => tag.id === param(ctx, 'groupId'));
    const tag = tags[index];
    if (tag === undefined) throw notFound('分组不存在');
    return { tag, index };
  };

  router.get(tagKind.base, (ctx) => jsonReply(200, tagViews(settledTags(world.tagsOf(tagKind.kind, signedIn(messaging, ctx).id)))));

  router.post(tagKind.base, (ctx) => {
    const tags = settledTags(world.tagsOf(tagKind.kind, signedIn(messaging, ctx).id));
    const name = cleanName(bodyOf(ctx).name, MAX_TAG_NAME_LENGTH, '分组名称');
    if (tags.length >= MAX_TAGS) throw badRequest('TOO_MANY_GROUPS', `分组最多 ${MAX_TAGS} 个`);
    const tag: StoredTag = { id: world.newId(tagKind.kind === 'friend' ? 'fg' : 'cg'), name, memberIds: [] };
    tags.push(tag);
    return jsonReply(201, { group: tagView(tag, tags.length - 1) });
  });

  router.add('PATCH', `${tagKind.base}/:groupId`, (ctx) => {
    const tags = world.tagsOf(tagKind.kind, signedIn(messaging, ctx).id);
    const { tag, index } = tagOf(tags, ctx);
    const body = bodyOf(ctx);
    if (body.name === undefined && body.sortOrder === undefined) throw badRequest('INVALID_REQUEST', '没有要修改的内容');
    const name = body.name === undefined ? tag.name : cleanName(body.name, MAX_TAG_NAME_LENGTH, '分组名称');
    const sortOrder = body.sortOrder;
    if (sortOrder !== undefined && (!Number.isSafeInteger(sortOrder) || (sortOrder as number) < 1)) {
      throw badRequest('INVALID_REQUEST', 'sortOrder 必须是从 1 开始的位置');
    }
    tag.name = name;
    // A position past the end moves it last, as a drop at the bottom of the list would.
    if (sortOrder !== undefined) placeAt(tags, tag, sortOrder as number);
    return jsonReply(200, { group: tagView(tag, sortOrder === undefined ? index : tags.indexOf(tag)) });
  });

  router.delete(`${tagKind.base}/:groupId`, (ctx) => {
    const tags = settledTags(world.tagsOf(tagKind.kind, signedIn(messaging, ctx).id));
    tags.splice(tagOf(tags, ctx).index, 1);
    return jsonReply(200, ok);
  });

  router.add('PUT', `${tagKind.base}/:groupId/members/:memberId`, (ctx) => {
    const me = signedIn(messaging, ctx);
    const { tag } = tagOf(world.tagsOf(tagKind.kind, me.id), ctx);
    const memberId = param(ctx, 'memberId');
    if (!tagKind.canTag(messaging, me.id, memberId)) throw notFound(tagKind.notTaggable);
    if (!tag.memberIds.includes(memberId)) tag.memberIds.push(memberId);
    return jsonReply(200, ok);
  });

  router.delete(`${tagKind.base}/:groupId/members/:memberId`, (ctx) => {
    const { tag } = tagOf(world.tagsOf(tagKind.kind, signedIn(messaging, ctx).id), ctx);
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
