// MessageView: the timeline's view of one message, with everything a row shows already
// looked up (sender, quoted sender, mention names, reacting names), so a row never needs
// the store's user lookup and redraws only when what it shows changed.

import type { Conversation, ConversationType, Message, MessageCall, MessageCard, MessageReaction, MessageRecord, MessageType } from '../../messaging';
import { resolveMediaUrl } from '../../messaging';
import type { UserView } from '../../messaging/store';
import { formatClock } from '../../theme/format';
import { fileExtension } from './fileKinds';
import { textPrefix } from './textPrefix';

export interface SenderView {
  name: string;
  color: string;
  /** Whose photo the avatar loads; absent when the conversation itself speaks. */
  userId?: string;
  /** The sender's own name when `name` is a remark: the letter of the photo. */
  ownName?: string;
  /** The chat's glyph when the conversation itself speaks; the avatar is then square. */
  glyph?: string;
}

export interface MessageView {
  id: string;
  /** The message's place in its conversation. */
  seq: number;
  chatId: string;
  senderId: string;
  type: MessageType;
  text: string;
  card?: MessageCard | null;
  record?: MessageRecord | null;
  recalled: boolean;
  mentions?: string[] | null;
  reactions?: MessageReaction[] | null;
  createdAt: string;
  pending?: boolean;
  failed?: boolean;
  image?: { url: string; name: string; width: number | null; height: number | null; uploadId: string };
  file?: { url: string; name: string; size: number; ext: string };
  call?: MessageCall | null;
  voice?: { url: string; durationSec: number };
  video?: {
    url: string;
    name: string;
    durationSec: number;
    width: number | null;
    height: number | null;
    thumb: { url: string; width: number; height: number } | null;
  };
  pinned?: true;
  replyTo?: { id: string; senderId: string; senderName: string; text: string; recalled: boolean };
  time: string;
  dateDivider?: string;
  read?: true;
  sender: SenderView;
  /** Names that highlight after "@": display and own names of the mentioned users. */
  mentionNames: string[];
  /** Per reaction: the reacting users' display names joined by "、". */
  reactionTitles: string[];
}

/** What rows need of the open conversation; the fields of a conversation-list entry. */
export interface ChatEntity {
  id: string;
  type: ConversationType;
  name: string;
  avatarColor?: string;
  /** Groups only. */
  avatarEmoji?: string;
  /** p2p only. */
  peerId?: string;
}

export interface ViewInputs {
  conversation: Pick<Conversation, 'id' | 'type' | 'peerLastReadSeq'>;
  chat: ChatEntity;
  meId: string | null;
  getUser: (userId: string) => UserView;
  /** Message id -> day label, for the first message of each calendar day. */
  dividers: DayLabels;
}

/** What views take from the open chat, whatever list they are of. */
export type ChatViewInputs = Omit<ViewInputs, 'dividers'>;

/** The day labels of a list by message id; a Map is one. */
export interface DayLabels {
  get(messageId: string): string | undefined;
}

const NEUTRAL_COLOR = 'var(--avatar-neutral)';

/**
 * The mentioned users whose names a text highlights: the first this many of them. A message may
 * name any number of users, and each named one costs a lookup whenever the timeline is built.
 */
export const MENTIONED_USERS_DRAWN = 1_000;

/** A reply quote is one line: it shows the start of the quoted text. */
export const QUOTE_TEXT_CHARS = 200;

export function senderOf(senderId: string, chat: ChatEntity, getUser: (userId: string) => UserView): SenderView {
  if (senderId.startsWith('c_')) {
    const sender: SenderView = { name: chat.name, color: chat.avatarColor ?? NEUTRAL_COLOR };
    if (chat.avatarEmoji) sender.glyph = chat.avatarEmoji;
    return sender;
  }
  const user = getUser(senderId);
  const sender: SenderView = { name: user.name, color: user.avatarColor, userId: senderId };
  if (user.realName !== undefined && user.realName !== user.name) sender.ownName = user.realName;
  return sender;
}

function isReadByPeer(message: Message, inputs: ViewInputs): boolean {
  return (
    inputs.conversation.type === 'p2p' &&
    message.senderId === inputs.meId &&
    message.type !== 'system' &&
    message.type !== 'call' &&
    !message.pending &&
    !message.failed &&
    message.seq <= inputs.conversation.peerLastReadSeq
  );
}

/** The distinct mentioned users whose names the view highlights. */
function mentionedUsersDrawn(message: Message): string[] {
  const ids = new Set<string>();
  for (const id of message.mentions ?? []) {
    if (ids.size === MENTIONED_USERS_DRAWN) break;
    ids.add(id);
  }
  return [...ids];
}

function mentionNamesOf(message: Message, getUser: (userId: string) => UserView): string[] {
  const names: string[] = [];
  for (const id of mentionedUsersDrawn(message)) {
    const user = getUser(id);
    names.push(user.name);
    if (user.realName !== undefined && user.realName !== user.name) names.push(user.realName);
  }
  return names;
}

export function buildMessageView(message: Message, inputs: ViewInputs): MessageView {
  const { getUser } = inputs;
  const view: MessageView = {
    id: message.id,
    seq: message.seq,
    chatId: message.conversationId,
    senderId: message.senderId,
    type: message.type,
    text: message.text ?? '',
    card: message.card ?? null,
    record: message.record ?? null,
    recalled: message.recalled,
    mentions: message.mentions ?? null,
    reactions: message.reactions ?? null,
    createdAt: message.createdAt,
    call: message.call ?? null,
    time: formatClock(message.createdAt),
    sender: senderOf(message.senderId, inputs.chat, getUser),
    mentionNames: mentionNamesOf(message, getUser),
    reactionTitles: (message.reactions ?? []).map((reaction) =>
      reaction.userIds.map((id) => getUser(id).name).join('、'),
    ),
  };
  if (message.pending) view.pending = true;
  if (message.failed) view.failed = true;
  const { image, file, voice, video } = message;
  if (image) {
    view.image = {
      url: resolveMediaUrl(image.url),
      name: image.name,
      width: image.width,
      height: image.height,
      uploadId: image.uploadId,
    };
  }
  if (file) view.file = { url: resolveMediaUrl(file.url), name: file.name, size: file.size, ext: fileExtension(file.name) };
  if (voice) view.voice = { url: resolveMediaUrl(voice.url), durationSec: voice.durationSec };
  if (video) {
    view.video = {
      url: resolveMediaUrl(video.url),
      name: video.name,
      durationSec: video.durationSec,
      width: video.width,
      height: video.height,
      thumb: video.thumb
        ? { url: resolveMediaUrl(video.thumb.url), width: video.thumb.width, height: video.thumb.height }
        : null,
    };
  }
  if (inputs.conversation.type === 'group' && message.pinned) view.pinned = true;
  if (message.replyTo) {
    view.replyTo = {
      id: message.replyTo.id,
      senderId: message.replyTo.senderId,
      senderName: getUser(message.replyTo.senderId).name,
      text: textPrefix(message.replyTo.text, QUOTE_TEXT_CHARS),
      recalled: !!message.replyTo.recalled,
    };
  }
  const divider = inputs.dividers.get(message.id);
  if (divider !== undefined) view.dateDivider = divider;
  if (isReadByPeer(message, inputs)) view.read = true;
  return view;
}

/** What a view adds to its message; equal texts for the same message object mean an equal view. */
export function extrasSignature(view: MessageView): string {
  return JSON.stringify([
    view.sender,
    view.mentionNames,
    view.reactionTitles,
    view.replyTo?.senderName ?? null,
    view.dateDivider ?? null,
    view.read ?? false,
    view.pinned ?? false,
    view.time,
  ]);
}

export interface CachedView {
  message: Message;
  signature: string;
  view: MessageView;
}

/** True when both inputs draw the same chat for the same reader; the user lookup aside. */
export function sameChatInputs(a: ChatViewInputs, b: ChatViewInputs): boolean {
  const chatA = a.chat;
  const chatB = b.chat;
  return (
    a.meId === b.meId &&
    a.conversation.type === b.conversation.type &&
    chatA.id === chatB.id &&
    chatA.type === chatB.type &&
    chatA.name === chatB.name &&
    chatA.avatarColor === chatB.avatarColor &&
    chatA.avatarEmoji === chatB.avatarEmoji &&
    chatA.peerId === chatB.peerId
  );
}

/** Whether a view draws both users alike: the same names and colour, whatever their presence. */
export function looksAlike(a: UserView, b: UserView): boolean {
  return a.name === b.name && a.realName === b.realName && a.avatarColor === b.avatarColor;
}

/** Whether every user whose name a view of the message shows passes the test. */
function everyUserShown(message: Message, test: (userId: string) => boolean): boolean {
  if (!message.senderId.startsWith('c_') && !test(message.senderId)) return false;
  if (message.mentions && message.mentions.length > 0 && !mentionedUsersDrawn(message).every(test)) return false;
  for (const reaction of message.reactions ?? []) for (const id of reaction.userIds) if (!test(id)) return false;
  return !message.replyTo || test(message.replyTo.senderId);
}

/**
 * Whether a view of a message still shows its users as before: presence news changes the
 * lookup but none of the names and colours a view draws.
 */
export function createLooksKept(before: ChatViewInputs, after: ChatViewInputs): (message: Message) => boolean {
  if (!sameChatInputs(before, after)) return () => false;
  if (before.getUser === after.getUser) return () => true;
  const known = new Map<string, boolean>();
  const looksKept = (userId: string) => {
    let kept = known.get(userId);
    if (kept === undefined) {
      kept = looksAlike(before.getUser(userId), after.getUser(userId));
      known.set(userId, kept);
    }
    return kept;
  };
  return (message) => everyUserShown(message, looksKept);
}

/**
 * The held view, without building anew, when its message is the same record, its users look
 * the same and its day label and read mark still hold; otherwise null.
 */
export function reusableView(
  kept: CachedView | undefined,
  message: Message,
  inputs: ViewInputs,
  lookupsKept: boolean,
): CachedView | null {
  if (!kept || !lookupsKept || kept.message !== message) return null;
  if (kept.view.dateDivider !== inputs.dividers.get(message.id)) return null;
  if ((kept.view.read === true) !== isReadByPeer(message, inputs)) return null;
  return kept;
}
