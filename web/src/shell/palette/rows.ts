import { ownNameBeside } from '../../account/avatar/ownName';
import { LIST_PREVIEW_CHARS } from '../../conversations/list/chatListEntry';
import { textPrefix } from '../../conversations/message/textPrefix';
import type { Conversation, Message, User } from '../../messaging';
import type { UserView } from '../../messaging/store';
import { groupGlyph } from '../../theme/format';

// The palette's rows and how they are found: conversations and contacts locally, messages
// from the server's answer.

export type PaletteKind = 'conv' | 'friend' | 'msg';

/** What the avatar of a row shows; a group carries its glyph and image instead of a person. */
export interface PaletteAvatar {
  name: string;
  /** A person's own name when `name` is a remark: the letter of the photo. */
  ownName?: string;
  color: string;
  userId?: string;
  online?: boolean;
  glyph?: string;
  imageUrl?: string | null;
}

export interface PaletteRow {
  kind: PaletteKind;
  id: string;
  /** For a message row: where the message lies. */
  conversationId?: string;
  seq?: number;
  title: string;
  sub: string;
  avatar: PaletteAvatar;
}

export type GetUser = (userId: string) => UserView;

export const DEFAULT_AVATAR_COLOR = 'var(--avatar-blue)';

export const rowKey = (row: Pick<PaletteRow, 'kind' | 'id'>) => `${row.kind}:${row.id}`;

function groupAvatar(conversation: Conversation): PaletteAvatar {
  return {
    name: conversation.name,
    color: conversation.avatarColor || DEFAULT_AVATAR_COLOR,
    glyph: groupGlyph(conversation.name),
    imageUrl: conversation.avatarUrl ?? null,
  };
}

function personAvatar(
  user: { id: string; avatarColor: string; online?: boolean },
  name: string,
  ownName: string | undefined,
): PaletteAvatar {
  const avatar: PaletteAvatar = { name, color: user.avatarColor || DEFAULT_AVATAR_COLOR, userId: user.id };
  const own = ownNameBeside(name, ownName);
  if (own !== undefined) avatar.ownName = own;
  if (user.online !== undefined) avatar.online = user.online;
  return avatar;
}

function peerOf(conversation: Conversation): User | null {
  return conversation.type === 'p2p' && conversation.peer ? conversation.peer : null;
}

function conversationTitle(conversation: Conversation, getUser: GetUser): string {
  const peer = peerOf(conversation);
  return peer ? getUser(peer.id).name : conversation.name;
}

function conversationSub(conversation: Conversation): string {
  // A one-line row: the engine would lay out a whole long text only to cut it.
  if (conversation.lastMessage?.text) return textPrefix(conversation.lastMessage.text, LIST_PREVIEW_CHARS);
  if (conversation.type === 'group' && typeof conversation.memberCount === 'number') {
    return `${conversation.memberCount} 人`;
  }
  const username = peerOf(conversation)?.username;
  return username ? `@${username}` : '';
}

function conversationAvatar(conversation: Conversation, title: string): PaletteAvatar {
  const peer = peerOf(conversation);
  if (peer) return personAvatar(peer, title, peer.name);
  return groupAvatar(conversation);
}

export interface LocalMatches {
  conversations: PaletteRow[];
  contacts: PaletteRow[];
}

/**
 * Conversations, then contacts, whose text holds the query (trimmed, any letter case). A
 * friend with a one-to-one conversation is only ever found as that conversation.
 */
export function matchLocal(
  query: string,
  conversations: readonly Conversation[],
  friends: readonly User[],
  getUser: GetUser,
): LocalMatches {
  const q = query.trim().toLowerCase();
  if (q === '') return { conversations: [], contacts: [] };

  const peerIds = new Set<string>();
  for (const conversation of conversations) {
    const peer = peerOf(conversation);
    if (peer) peerIds.add(peer.id);
  }

  const conversationRows: PaletteRow[] = [];
  for (const conversation of conversations) {
    const title = conversationTitle(conversation, getUser);
    const peer = peerOf(conversation);
    const text = peer ? `${title} ${peer.username ?? ''} ${peer.name}` : title;
    if (!text.toLowerCase().includes(q)) continue;
    conversationRows.push({
      kind: 'conv',
      id: conversation.id,
      title,
      sub: conversationSub(conversation),
      avatar: conversationAvatar(conversation, title),
    });
  }

  const contactRows: PaletteRow[] = [];
  for (const friend of friends) {
    if (peerIds.has(friend.id)) continue;
    const shown = getUser(friend.id).name;
    const text = `${shown} ${friend.name} ${friend.username ?? ''}`;
    if (!text.toLowerCase().includes(q)) continue;
    contactRows.push({
      kind: 'friend',
      id: friend.id,
      title: shown,
      sub: friend.username ? `@${friend.username}` : (friend.email ?? ''),
      avatar: personAvatar(friend, shown, friend.name),
    });
  }

  return { conversations: conversationRows, contacts: contactRows };
}

/** One row per server hit, titled by the conversation it lies in when that is known. */
export function messageRows(
  messages: readonly Message[],
  conversations: readonly Conversation[],
  getUser: GetUser,
): PaletteRow[] {
  const byId = new Map(conversations.map((conversation) => [conversation.id, conversation]));
  return messages.map((message) => {
    const conversation = byId.get(message.conversationId);
    const sender = getUser(message.senderId);
    const row: PaletteRow = {
      kind: 'msg',
      id: message.id,
      conversationId: message.conversationId,
      title: conversation ? conversationTitle(conversation, getUser) : sender.name,
      sub: `${sender.name}: ${textPrefix(message.text, LIST_PREVIEW_CHARS)}`,
      avatar: conversation
        ? conversationAvatar(conversation, conversationTitle(conversation, getUser))
        : personAvatar(sender, sender.name, sender.realName),
    };
    if (typeof message.seq === 'number') row.seq = message.seq;
    return row;
  });
}
