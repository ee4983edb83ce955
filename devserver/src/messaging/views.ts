// Records as the client reads them, made from what the server keeps, for one viewer.
import { toUser, type StoredUser, type User } from '../model.js';
import type {
  MemberRole,
  MessageContent,
  StoredConversation,
  StoredDiscussion,
  StoredFavorite,
  StoredFriendRequest,
  StoredJoinRequest,
  StoredMessage,
  StoredMoment,
  StoredSticker,
  StoredTag,
  StoredUpload,
} from './records.js';
import type { MessagingWorld } from './world.js';

export const UNKNOWN_USER_NAME = '未知用户';

export function userView(world: MessagingWorld, user: StoredUser, viewerId?: string): User & { remark?: string } {
  const view: User & { remark?: string } = toUser(user);
  if (viewerId !== undefined) {
    const remark = world.remarkOf(viewerId, user.id);
    if (remark !== undefined) view.remark = remark;
  }
  return view;
}

/** The users of these ids that exist, as the viewer sees them. */
export function userViews(world: MessagingWorld, ids: readonly string[], viewerId: string): User[] {
  return ids.flatMap((id) => {
    const user = world.user(id);
    return user === undefined ? [] : [userView(world, user, viewerId)];
  });
}

export type Relation = 'friend' | 'none' | 'incoming' | 'outgoing';

export function relationOf(world: MessagingWorld, viewerId: string, userId: string): Relation {
  if (world.areFriends(viewerId, userId)) return 'friend';
  if (world.friendRequests.some((request) => request.fromId === userId && request.toId === viewerId)) return 'incoming';
  if (world.friendRequests.some((request) => request.fromId === viewerId && request.toId === userId)) return 'outgoing';
  return 'none';
}

export interface UserRef {
  id: string;
  name: string;
  avatarColor?: string;
  online?: boolean;
}

export function userRef(world: MessagingWorld, userId: string): UserRef {
  const user = world.user(userId);
  if (user === undefined) return { id: userId, name: UNKNOWN_USER_NAME };
  return { id: user.id, name: user.name, avatarColor: user.avatarColor, online: user.online };
}

export function displayHandle(user: StoredUser): string {
  return user.displayUsername || user.username;
}

/** The whole content of a message, without the members that only messages have. */
export function contentOf(source: MessageContent): MessageContent {
  const { type, text, image, file, voice, video, card, record, call } = source;
  const content: MessageContent = { type, text };
  Object.assign(content, { image, file, voice, video, card, record, call });
  for (const key of Object.keys(content) as (keyof MessageContent)[]) if (content[key] === undefined) delete content[key];
  return content;
}

export function messageView(conversation: StoredConversation, message: StoredMessage, clientId?: string): Record<string, unknown> {
  const quoted = message.replyToId === undefined ? undefined : conversation.messages.find((other) => other.id === message.replyToId);
  const view: Record<string, unknown> = {
    id: message.id,
    seq: message.seq,
    conversationId: message.conversationId,
    senderId: message.senderId,
    ...contentOf(message),
    reactions: message.reactions.map((reaction) => ({ emoji: reaction.emoji, count: reaction.userIds.length, userIds: [...reaction.userIds] })),
    pinned: message.pinned,
    recalled: message.recalled,
    createdAt: message.createdAt,
  };
  if (clientId !== undefined) view.clientId = clientId;
  if (message.mentions !== undefined && message.mentions.length > 0) view.mentions = [...message.mentions];
  if (quoted !== undefined) {
    view.replyTo = quoted.recalled
      ? { id: quoted.id, senderId: quoted.senderId, type: 'text', text: '', recalled: true }
      : { id: quoted.id, senderId: quoted.senderId, type: quoted.type, text: quoted.text, recalled: false };
  }
  return view;
}

export const RECALLED_PREVIEW = '撤回了一条消息';

export function unreadOf(conversation: StoredConversation, viewerId: string): { unread: number; mentioned: boolean } {
  const readSeq = conversation.readSeq.get(viewerId) ?? 0;
  const messages = conversation.messages;
  let unread = 0;
  let mentioned = false;
  // Messages are held in seq order: only those after the read mark are looked at.
  for (let i = messages.length - 1; i >= 0 && messages[i]!.seq > readSeq; i--) {
    const message = messages[i]!;
    if (message.senderId === viewerId || message.recalled) continue;
    unread++;
    if (message.mentions?.includes(viewerId)) mentioned = true;
  }
  return { unread, mentioned };
}

export function roleOf(conversation: StoredConversation, userId: string): MemberRole | undefined {
  if (!conversation.memberIds.includes(userId)) return undefined;
  const group = conversation.group;
  if (group === undefined) return 'member';
  if (group.ownerId === userId) return 'owner';
  return group.adminIds.has(userId) ? 'admin' : 'member';
}

/** The mute end of a member while it lies in the future, else null. */
export function activeMuteUntil(conversation: StoredConversation, userId: string, now: string): string | null {
  const until = conversation.group?.muteUntil.get(userId);
  return until !== undefined && until > now ? until : null;
}

/** `unread` may come counted already, by a caller that keeps a running count (a flood of messages). */
export function conversationView(
  world: MessagingWorld,
  conversation: StoredConversation,
  viewerId: string,
  unread: { unread: number; mentioned: boolean } = unreadOf(conversation, viewerId),
): Record<string, unknown> {
  const last = conversation.messages.at(-1);
  const peerId = conversation.type === 'p2p' ? conversation.memberIds.find((id) => id !== viewerId) : undefined;
  const peerReadSeq = peerId === undefined ? 0 : (conversation.readSeq.get(peerId) ?? 0);
  // Plain stores, no spreads: a listing makes one view for each of many conversations.
  const view: Record<string, unknown> = {
    id: conversation.id,
    type: conversation.type,
    name: conversation.name,
    lastMessage: last === undefined ? null : { text: last.recalled ? RECALLED_PREVIEW : last.text, at: last.createdAt, senderId: last.senderId },
    unread: unread.unread,
    mentioned: unread.mentioned,
    myLastReadSeq: conversation.readSeq.get(viewerId) ?? 0,
    peerLastReadSeq: peerReadSeq,
    createdAt: conversation.createdAt,
    pinned: conversation.pinnedBy.has(viewerId),
    muted: conversation.mutedBy.has(viewerId),
  };
  if (peerId !== undefined) {
    const peer = world.user(peerId);
    view.peer = peer === undefined ? null : userView(world, peer, viewerId);
  }
  const group = conversation.group;
  if (group !== undefined) {
    view.memberCount = conversation.memberIds.length;
    view.ownerId = group.ownerId;
    view.avatarColor = group.avatarColor;
    view.avatarUrl = group.avatarUrl;
    view.nameCustomized = group.nameCustomized;
    view.announcement = group.announcement;
    view.joinCode = group.joinCode;
    view.searchable = group.searchable;
    view.muteAll = group.muteAll;
    // The clock is read only for a member who was ever muted: a long list asks for no time.
    view.myMuteUntil = group.muteUntil.has(viewerId) ? activeMuteUntil(conversation, viewerId, world.now()) : null;
  }
  return view;
}

const ROLE_ORDER: Record<MemberRole, number> = { owner: 0, admin: 1, member: 2 };

/** Owner first, then the admins, then the others, each in the order they joined. */
export function memberViews(world: MessagingWorld, conversation: StoredConversation): Record<string, unknown>[] {
  const now = world.now();
  return conversation.memberIds
    .map((id) => ({ id, user: world.user(id), role: roleOf(conversation, id) ?? 'member' }))
    .filter((entry): entry is { id: string; user: StoredUser; role: MemberRole } => entry.user !== undefined)
    .sort((a, b) => ROLE_ORDER[a.role] - ROLE_ORDER[b.role])
    .map(({ id, user, role }) => ({ ...userView(world, user), role, muteUntil: activeMuteUntil(conversation, id, now) }));
}

function knownUser(world: MessagingWorld, id: string): User {
  const user = world.user(id);
  return user === undefined ? { id, name: UNKNOWN_USER_NAME, avatarColor: '#646a73', online: false } : userView(world, user);
}

export function friendRequestView(world: MessagingWorld, request: StoredFriendRequest): Record<string, unknown> {
  const view: Record<string, unknown> = { id: request.id, from: knownUser(world, request.fromId), to: knownUser(world, request.toId), createdAt: request.createdAt };
  if (request.message !== undefined) view.message = request.message;
  return view;
}

export function joinRequestView(world: MessagingWorld, request: StoredJoinRequest): Record<string, unknown> {
  const conversation = world.conversations.get(request.conversationId);
  const view: Record<string, unknown> = {
    id: request.id,
    conversationId: request.conversationId,
    user: knownUser(world, request.userId),
    createdAt: request.createdAt,
    conversation:
      conversation === undefined
        ? null
        : { id: conversation.id, name: conversation.name, avatarColor: conversation.group?.avatarColor ?? null, avatarUrl: conversation.group?.avatarUrl ?? null },
  };
  if (request.message !== undefined) view.message = request.message;
  return view;
}

/** Tags with their 1-based positions, and the assignments map of their members. */
export function tagViews(tags: StoredTag[]): { groups: Record<string, unknown>[]; assignments: Record<string, string[]> } {
  const assignments: Record<string, string[]> = {};
  for (const tag of tags) for (const memberId of tag.memberIds) (assignments[memberId] ??= []).push(tag.id);
  return { groups: tags.map((tag, index) => tagView(tag, index)), assignments };
}

export function tagView(tag: StoredTag, index: number): Record<string, unknown> {
  return { id: tag.id, name: tag.name, sortOrder: index + 1 };
}

export function uploadView(upload: StoredUpload): Record<string, unknown> {
  const { id, name, mime, size, width, height, url, createdAt } = upload;
  return { id, name, mime, size, width, height, url, createdAt };
}

export function favoriteView(favorite: StoredFavorite): Record<string, unknown> {
  return { id: favorite.id, seq: favorite.seq, createdAt: favorite.createdAt, sourceSenderId: favorite.sourceSenderId, ...contentOf(favorite) };
}

export function stickerView(world: MessagingWorld, sticker: StoredSticker): Record<string, unknown> {
  const upload = world.uploads.get(sticker.uploadId);
  return { id: sticker.id, uploadId: sticker.uploadId, url: upload?.url ?? '', width: upload?.width ?? 0, height: upload?.height ?? 0 };
}

export function momentView(world: MessagingWorld, moment: StoredMoment, viewerId: string): Record<string, unknown> {
  return {
    id: moment.id,
    seq: moment.seq,
    author: userRef(world, moment.authorId),
    text: moment.text,
    images: moment.uploadIds.map((uploadId) => ({ uploadId, url: world.uploads.get(uploadId)?.url ?? '' })),
    likes: moment.likeIds.map((id) => userRef(world, id)),
    likedByMe: moment.likeIds.includes(viewerId),
    comments: moment.comments.map((comment) => momentCommentView(world, comment)),
    createdAt: moment.createdAt,
  };
}

export function momentCommentView(world: MessagingWorld, comment: StoredMoment['comments'][number]): Record<string, unknown> {
  const view: Record<string, unknown> = { id: comment.id, author: userRef(world, comment.authorId), text: comment.text, createdAt: comment.createdAt };
  view.replyTo = comment.replyTo ?? null;
  return view;
}

export function discussionView(world: MessagingWorld, discussion: StoredDiscussion): Record<string, unknown> {
  return {
    id: discussion.id,
    title: discussion.title,
    type: discussion.type,
    visibility: discussion.visibility,
    status: discussion.status,
    host: userRef(world, discussion.hostId),
    hostId: discussion.hostId,
    liveCount: discussion.participantIds.length,
    code: discussion.code,
    createdAt: discussion.createdAt,
    endedAt: discussion.endedAt,
  };
}
