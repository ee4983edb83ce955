// What one row of the conversation list shows, built from a conversation and the user lookup,
// and the reuse that hands an unchanged row the very same entry object again.

import type { Conversation, ConversationType } from '../../messaging/api';
import type { UserView } from '../../messaging/store';
import { groupGlyph, listTimeFormat, type ListTimeFormat } from '../../theme/format';
import { textPrefix } from '../message/textPrefix';

export interface ChatListEntry {
  id: string;
  type: ConversationType;
  name: string;
  /** Groups only. */
  memberCount?: number;
  /** Absent when neither the group nor the peer has a colour. */
  avatarColor?: string;
  /** Groups only. */
  avatarEmoji?: string;
  /** Groups only: the group's image, or null for the default one. */
  avatarUrl?: string | null;
  /** p2p only. */
  peerId?: string;
  /** p2p only: the peer's own name when `name` is a remark, the letter of the peer's photo. */
  peerName?: string;
  /** p2p only. */
  peerOnline?: boolean;
  lastMessage: string;
  lastTime: string;
  unread: number;
  pinned: boolean;
  muted: boolean;
  mention?: 'me';
}

type GetUser = (userId: string) => UserView;

/**
 * A row's summary line shows the start of the last message: a row is some forty characters wide,
 * and every change of the list compares the shown fields of every row.
 */
export const LIST_PREVIEW_CHARS = 100;

function isKnown(user: UserView): boolean {
  return user.realName !== undefined;
}

/** `listTime` is given by a build of many entries, which reads the day's bounds once for all. */
export function chatListEntryOf(
  conversation: Conversation,
  getUser: GetUser,
  now: Date = new Date(),
  listTime: ListTimeFormat = listTimeFormat(now),
): ChatListEntry {
  const last = conversation.lastMessage ?? null;
  const entry: ChatListEntry = {
    id: conversation.id,
    type: conversation.type,
    name: conversation.name,
    lastMessage: textPrefix(last?.text ?? '', LIST_PREVIEW_CHARS),
    lastTime: last ? listTime(last.at) : '',
    unread: conversation.unread,
    pinned: conversation.pinned,
    muted: conversation.muted,
  };
  if (conversation.type === 'group') {
    if (conversation.memberCount !== undefined) entry.memberCount = conversation.memberCount;
    if (conversation.avatarColor) entry.avatarColor = conversation.avatarColor;
    entry.avatarEmoji = groupGlyph(conversation.name);
    entry.avatarUrl = conversation.avatarUrl ?? null;
    if (conversation.mentioned && conversation.unread > 0) entry.mention = 'me';
    return entry;
  }
  const peerId = conversation.peer?.id;
  if (peerId === undefined) return entry;
  const peer = getUser(peerId);
  entry.peerId = peerId;
  entry.peerOnline = peer.online ?? false;
  entry.avatarColor = peer.avatarColor;
  if (isKnown(peer)) entry.name = peer.name;
  if (peer.realName !== undefined && peer.realName !== peer.name) entry.peerName = peer.realName;
  return entry;
}

const SIGNATURE_FIELDS = [
  'type',
  'name',
  'memberCount',
  'avatarColor',
  'avatarEmoji',
  'avatarUrl',
  'peerId',
  'peerName',
  'peerOnline',
  'lastMessage',
  'lastTime',
  'unread',
  'pinned',
  'muted',
  'mention',
] as const satisfies ReadonlyArray<keyof ChatListEntry>;

/** Every shown field of an entry as one text; equal texts mean an equal row. */
export function entrySignature(entry: ChatListEntry): string {
  return JSON.stringify(SIGNATURE_FIELDS.map((field) => entry[field] ?? null));
}

