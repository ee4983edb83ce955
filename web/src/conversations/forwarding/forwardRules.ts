// What the forward dialog shows and sends, as plain functions of the store's records: the
// source, the target conversations, the source line and the idempotency key names.

import { ownNameBeside } from '../../account/avatar/ownName';
import { ApiError, type Conversation, type Message } from '../../messaging/api';
import type { UserView } from '../../messaging/store';
import { groupGlyph } from '../../theme/format';

export type ForwardSource =
  | { kind: 'single'; convId: string; messageId: string }
  /** Two or more, in timeline order, no chat record among them. */
  | { kind: 'merge'; convId: string; messageIds: readonly string[] }
  /** One or more, in timeline order. */
  | { kind: 'each'; convId: string; messageIds: readonly string[] };

export interface ForwardTarget {
  id: string;
  name: string;
  isGroup: boolean;
  avatarColor: string;
  /** Groups only. */
  emoji?: string;
  /** Groups: their image or null. */
  avatarUrl: string | null;
  /** p2p: the peer. */
  userId?: string;
  /** p2p: the peer's own name when `name` is a remark, the letter of the photo. */
  ownName?: string;
}

export interface ForwardFailure {
  targetId: string;
  name: string;
  message: string;
}

export const NEUTRAL_AVATAR_COLOR = 'var(--avatar-neutral)';
export const FORWARD_FAILED_TEXT = '发送失败，请稍后重试';
export const RECALLED_TEXT = '已撤回的消息';
export const UNKNOWN_CONVERSATION_NAME = '未知会话';

type GetUser = (userId: string) => UserView;

function idsOf(source: ForwardSource): readonly string[] {
  return source.kind === 'single' ? [source.messageId] : source.messageIds;
}

/** Equal keys mean the same forward; a new key starts the dialog afresh. */
export function sourceKey(source: ForwardSource): string {
  return [source.kind, source.convId, idsOf(source).join(',')].join('|');
}

/** One entry per conversation, in the store's order. */
export function forwardTargetsOf(conversations: readonly Conversation[], getUser: GetUser): ForwardTarget[] {
  return conversations.map((conversation) => {
    if (conversation.type === 'group') {
      return {
        id: conversation.id,
        name: conversation.name,
        isGroup: true,
        avatarColor: conversation.avatarColor || NEUTRAL_AVATAR_COLOR,
        emoji: groupGlyph(conversation.name),
        avatarUrl: conversation.avatarUrl ?? null,
      };
    }
    const peerId = conversation.peer?.id;
    if (peerId === undefined) {
      return { id: conversation.id, name: conversation.name, isGroup: false, avatarColor: NEUTRAL_AVATAR_COLOR, avatarUrl: null };
    }
    const peer = getUser(peerId);
    return {
      id: conversation.id,
      name: peer.name,
      ownName: ownNameBeside(peer.name, peer.realName),
      isGroup: false,
      avatarColor: peer.avatarColor || NEUTRAL_AVATAR_COLOR,
      avatarUrl: null,
      userId: peerId,
    };
  });
}

export function filterTargets(targets: readonly ForwardTarget[], searchText: string): readonly ForwardTarget[] {
  const needle = searchText.trim().toLowerCase();
  if (needle === '') return targets;
  return targets.filter((target) => target.name.toLowerCase().includes(needle));
}

export function emptyListText(searchText: string): string {
  return searchText.trim() === '' ? '暂无会话' : '未找到相关会话';
}

/** What is being forwarded, in one line; null when a single message is not loaded. */
export function sourceLineOf(
  source: ForwardSource,
  findMessage: (messageId: string) => Message | undefined,
  targets: readonly ForwardTarget[],
  getUser: GetUser,
): string | null {
  if (source.kind === 'merge') return `合并转发 ${source.messageIds.length} 条消息（将合并为一条聊天记录）`;
  if (source.kind === 'each') return `逐条转发 ${source.messageIds.length} 条消息`;
  const message = findMessage(source.messageId);
  if (!message) return null;
  const sender = message.senderId.startsWith('c_')
    ? (targets.find((target) => target.id === source.convId)?.name ?? UNKNOWN_CONVERSATION_NAME)
    : getUser(message.senderId).name;
  return `${sender}: ${message.recalled ? RECALLED_TEXT : message.text}`;
}

/** The idempotency key names of one target, in sending order: one per request. */
export function keyNamesFor(source: ForwardSource, targetId: string): string[] {
  if (source.kind === 'merge') return [`${targetId}:merge`];
  return idsOf(source).map((messageId) => `${targetId}:${messageId}`);
}

export function forwardFailureText(error: unknown): string {
  return error instanceof ApiError && error.message ? error.message : FORWARD_FAILED_TEXT;
}

/**
 * Whether sending has anything to do: a chosen target still in the list to send to, or one that
 * left the list and is not yet reported as failed (sending reports it, so a forward whose every
 * target is gone ends in its failures rather than in nothing).
 */
export function canForward(
  selected: readonly ForwardTarget[],
  present: readonly ForwardTarget[],
  failures: readonly ForwardFailure[],
): boolean {
  const presentIds = new Set(present.map((target) => target.id));
  const reported = new Set(failures.map((failure) => failure.targetId));
  return selected.some((target) => presentIds.has(target.id) || !reported.has(target.id));
}

export function primaryLabel(busy: boolean, hasFailures: boolean): string {
  if (busy) return '转发中…';
  return hasFailures ? '重试' : '转发';
}

/** A random id per key name, made on first use and kept. */
export class IdempotencyKeys {
  private readonly keys = new Map<string, string>();

  constructor(private readonly makeId: () => string = () => crypto.randomUUID()) {}

  keyFor(name: string): string {
    let key = this.keys.get(name);
    if (key === undefined) {
      key = this.makeId();
      this.keys.set(name, key);
    }
    return key;
  }
}

/**
 * The keys of forwards still running, by source key. A dialog opened afresh for the same source
 * sends with them, so what the running forward delivers is a repeat to the server, not a copy.
 */
export class RunningForwards {
  private readonly runs = new Map<string, { keys: IdempotencyKeys; count: number }>();

  keysFor(source: ForwardSource): IdempotencyKeys {
    return this.runs.get(sourceKey(source))?.keys ?? new IdempotencyKeys();
  }

  /** Marks a forward with these keys as running; the returned function marks it settled. */
  start(source: ForwardSource, keys: IdempotencyKeys): () => void {
    const key = sourceKey(source);
    const run = this.runs.get(key);
    if (run?.keys === keys) run.count += 1;
    else this.runs.set(key, { keys, count: 1 });
    return () => {
      const now = this.runs.get(key);
      if (now?.keys !== keys) return;
      now.count -= 1;
      if (now.count === 0) this.runs.delete(key);
    };
  }
}
