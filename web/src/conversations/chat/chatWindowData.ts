// What the chat window shows of the open conversation, derived from the chat store.

import { ownNameBeside } from '../../account/avatar/ownName';
import type { Conversation, Member, Message, User } from '../../messaging';
import type { TypingEntry, UserView } from '../../messaging/store';
import { groupGlyph } from '../../theme/format';
import type { MentionMember } from '../composer/types';
import type { ChatEntity } from '../message/messageView';
import { textPrefix } from '../message/textPrefix';
import type { PinBanner } from './ChatWindowView';

export type ChatHeaderEntity = ChatEntity & { memberCount?: number };

export function chatEntityOf(conversation: Conversation, getUser: (id: string) => UserView): ChatHeaderEntity {
  if (conversation.type === 'group') {
    const entity: ChatHeaderEntity = {
      id: conversation.id,
      type: 'group',
      name: conversation.name,
      avatarEmoji: groupGlyph(conversation.name),
    };
    if (conversation.avatarColor) entity.avatarColor = conversation.avatarColor;
    if (conversation.memberCount !== undefined) entity.memberCount = conversation.memberCount;
    return entity;
  }
  const entity: ChatHeaderEntity = { id: conversation.id, type: 'p2p', name: conversation.name };
  const peerId = conversation.peer?.id;
  if (peerId === undefined) return entity;
  entity.peerId = peerId;
  const peer = getUser(peerId);
  if (peer.realName !== undefined) {
    entity.name = peer.name;
    entity.avatarColor = peer.avatarColor;
  } else if (conversation.peer?.avatarColor) {
    entity.avatarColor = conversation.peer.avatarColor;
  }
  return entity;
}

export function isSendBlocked(conversation: Conversation, friends: readonly Pick<User, 'id'>[]): boolean {
  if (conversation.type !== 'p2p') return false;
  const peerId = conversation.peer?.id;
  return !friends.some((friend) => friend.id === peerId);
}

export function isInputMuted(conversation: Conversation, meId: string | null, members: readonly Member[] | undefined): boolean {
  if (conversation.type !== 'group' || !conversation.muteAll) return false;
  if (meId !== null && conversation.ownerId === meId) return false;
  const mine = members?.find((member) => member.id === meId);
  return mine?.role !== 'admin';
}

export function selfMuteRemainingMs(conversation: Conversation, now: number): number {
  if (conversation.type !== 'group' || !conversation.myMuteUntil) return 0;
  const until = Date.parse(conversation.myMuteUntil);
  return Number.isFinite(until) && until > now ? until - now : 0;
}

/** The pin banner is one line across the window: it shows the start of the first pin's text. */
export const PIN_BANNER_TEXT_CHARS = 200;

export function pinBannerOf(pins: readonly Message[] | undefined, getUser: (id: string) => UserView): PinBanner | null {
  const first = pins?.[0];
  if (!first) return null;
  return { text: `${getUser(first.senderId).name}：${textPrefix(first.text ?? '', PIN_BANNER_TEXT_CHARS)}`, count: pins.length };
}

export function isPeerTyping(conversation: Conversation, typing: TypingEntry | undefined): boolean {
  return conversation.type === 'p2p' && !!typing && typing.userId === conversation.peer?.id;
}

/** A group's loaded members but me, as the composer offers them for mentions; none otherwise. */
export function mentionMembersOf(
  conversation: Pick<Conversation, 'type'>,
  members: readonly Member[] | undefined,
  meId: string | null,
  getUser: (id: string) => UserView,
): MentionMember[] {
  if (conversation.type !== 'group' || !members) return [];
  return members
    .filter((member) => member.id !== meId)
    .map((member) => {
      const user = getUser(member.id);
      // An unknown user still has the member list's own name and colour.
      return user.realName !== undefined
        ? { id: member.id, name: user.name, ownName: ownNameBeside(user.name, user.realName), avatarColor: user.avatarColor }
        : { id: member.id, name: member.name, avatarColor: member.avatarColor };
    });
}
