// A flood: many messages of one member posted into a conversation at once, each stored and sent
// to every member as `message.new`, as fast as the members' sockets take them.
import { generatedText } from '../generated-text.js';
import type { WsHub } from '../ws-hub.js';
import type { Notifier } from './events.js';
import { seedConversationAndSender, seedFields, seedLabel, seedNumber } from './seed-body.js';
import type { StoredConversation, StoredMessage } from './records.js';
import { unreadOf, UNKNOWN_USER_NAME } from './views.js';
import type { MessagingWorld } from './world.js';

export const MAX_FLOOD_COUNT = 100_000;
export const MAX_FLOOD_TEXT = 1024 * 1024;
const MAX_FLOOD_MENTIONS = 1000;
// Unsent bytes a socket may hold before the flood waits for it.
const SOCKET_BACKLOG_BYTES = 1024 * 1024;

export interface FloodSpec {
  conversationId: string;
  senderId: string;
  count: number;
  /** Each text is filled up to this many characters with the generated text. */
  textSize: number;
  /** "@name" mentions in each text, of the other members in turn. */
  mentions: number;
  label: string;
}

export interface FloodResult {
  sent: number;
  firstSeq: number | null;
  lastSeq: number | null;
}

export function parseFloodSpec(input: unknown, world: MessagingWorld): FloodSpec {
  const fields = seedFields(input);
  const { conversationId, senderId } = seedConversationAndSender(fields, world);
  const label = seedLabel(fields.label, '消息');
  return {
    conversationId,
    senderId,
    count: seedNumber(fields.count, 'count', 1, MAX_FLOOD_COUNT),
    textSize: seedNumber(fields.textSize, 'textSize', 0, MAX_FLOOD_TEXT, 0),
    mentions: seedNumber(fields.mentions, 'mentions', 0, MAX_FLOOD_MENTIONS, 0),
    label,
  };
}

/** The text of the flood's message `n` (from 1): "label n/count", the mentions, then the filling. */
export function floodText(spec: FloodSpec, n: number, names: readonly string[]): string {
  const parts = [`${spec.label} ${n}/${spec.count}`];
  for (let k = 0; k < spec.mentions && names.length > 0; k += 1) parts.push(`@${names[k % names.length]}`);
  const head = parts.join(' ');
  return head.length >= spec.textSize ? head : `${head} ${generatedText(spec.textSize - head.length - 1)}`;
}

/**
 * Each member's unread count and mention flag, carried forward message by message; counted
 * anew only when the member has read since, or someone else posted in between.
 */
class RunningUnread {
  private readonly known = new Map<string, { readSeq: number; length: number; unread: number; mentioned: boolean }>();

  constructor(private readonly conversation: StoredConversation) {}

  /** The counts of a member right after `message` was appended. */
  of(memberId: string, message: StoredMessage): { unread: number; mentioned: boolean } {
    const { conversation } = this;
    const readSeq = conversation.readSeq.get(memberId) ?? 0;
    const length = conversation.messages.length;
    // The sender has read up to the newest message.
    if (readSeq >= message.seq) return { unread: 0, mentioned: false };
    const before = this.known.get(memberId);
    let counts: { unread: number; mentioned: boolean };
    if (before !== undefined && before.readSeq === readSeq && before.length === length - 1) {
      const counted = message.senderId !== memberId && !message.recalled;
      counts = {
        unread: before.unread + (counted ? 1 : 0),
        mentioned: before.mentioned || (counted && (message.mentions?.includes(memberId) ?? false)),
      };
    } else {
      counts = unreadOf(conversation, memberId);
    }
    this.known.set(memberId, { readSeq, length, ...counts });
    return counts;
  }
}

/** Posts the flood; stops early when a reset replaces the conversation. */
export async function runFlood(spec: FloodSpec, world: MessagingWorld, notify: Notifier, hub: WsHub): Promise<FloodResult> {
  const conversation = world.conversations.get(spec.conversationId);
  if (conversation === undefined) return { sent: 0, firstSeq: null, lastSeq: null };
  const others = conversation.memberIds.filter((id) => id !== spec.senderId);
  const names = others.map((id) => world.user(id)?.name ?? UNKNOWN_USER_NAME);
  const mentions = conversation.type === 'group' && spec.mentions > 0 ? others.slice(0, spec.mentions) : undefined;
  const unread = new RunningUnread(conversation);
  let firstSeq: number | null = null;
  let lastSeq: number | null = null;
  let sent = 0;
  for (let n = 1; n <= spec.count; n += 1) {
    if (world.conversations.get(spec.conversationId) !== conversation) break;
    const fields = { senderId: spec.senderId, type: 'text' as const, text: floodText(spec, n, names) };
    const message = world.appendMessage(conversation, mentions === undefined ? fields : { ...fields, mentions });
    notify.messageNew(conversation, message, (memberId) => unread.of(memberId, message));
    firstSeq ??= message.seq;
    lastSeq = message.seq;
    sent += 1;
    await hub.drain(conversation.memberIds, SOCKET_BACKLOG_BYTES);
  }
  await hub.drain(conversation.memberIds, 0);
  return { sent, firstSeq, lastSeq };
}
