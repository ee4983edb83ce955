// Many group conversations for one user at once, each with one text message, for tests and
// benchmarks of a long conversation list. Made quietly: no events go out, so a client that
// signs in afterwards finds them all in its first list.
import type { StoredConversation } from './records.js';
import { invalidSeed, seedFields, seedLabel, seedNumber, seedUserId } from './seed-body.js';
import type { MessagingWorld } from './world.js';

export const MAX_SEEDED_CONVERSATIONS = 100_000;
const GROUP_COLORS = ['#f59e0b', '#4f7cff', '#22a06b', '#e0588a', '#8b5cf6', '#0ea5e9'];
/** The conversations' last messages lie this far apart, newest first, ending now. */
const MESSAGE_SPACING_MS = 60_000;

export interface SeedConversationsSpec {
  userId: string;
  /** Writes each conversation's message, so it counts as unread for the user; the user when absent. */
  memberId: string | undefined;
  count: number;
  label: string;
}

export function parseSeedConversationsSpec(input: unknown, world: MessagingWorld): SeedConversationsSpec {
  const fields = seedFields(input);
  const userId = seedUserId(fields.userId, world);
  const { memberId } = fields;
  if (memberId !== undefined && (typeof memberId !== 'string' || world.user(memberId) === undefined || memberId === userId)) {
    throw invalidSeed('memberId must name another user');
  }
  const count = seedNumber(fields.count, 'count', 1, MAX_SEEDED_CONVERSATIONS);
  return { userId, memberId, count, label: seedLabel(fields.label, '会话') };
}

/** Join codes not yet taken: the world's own lookup scans every conversation for each code. */
function joinCodes(world: MessagingWorld): () => string {
  const taken = new Set([...world.conversations.values()].map((conversation) => conversation.group?.joinCode));
  return () => {
    for (;;) {
      const code = String(100_000_000 + Math.floor(Math.random() * 900_000_000));
      if (!taken.has(code)) {
        taken.add(code);
        return code;
      }
    }
  };
}

/** Conversation `n` (from 1) is named "label n" and its message is n minutes older than now. */
export function seedConversations(spec: SeedConversationsSpec, world: MessagingWorld): StoredConversation[] {
  const nextCode = joinCodes(world);
  const writer = spec.memberId ?? spec.userId;
  const memberIds = spec.memberId === undefined ? [spec.userId] : [spec.userId, spec.memberId];
  const newest = Date.parse(world.now());
  const made: StoredConversation[] = [];
  for (let n = 1; n <= spec.count; n += 1) {
    const at = new Date(newest - n * MESSAGE_SPACING_MS).toISOString();
    const name = `${spec.label} ${n}`;
    const conversation = world.createConversation({ type: 'group', name, memberIds: [...memberIds], createdAt: at });
    conversation.group = {
      ownerId: spec.userId,
      adminIds: new Set(),
      avatarColor: GROUP_COLORS[n % GROUP_COLORS.length] ?? '#f59e0b',
      avatarUrl: null,
      nameCustomized: true,
      announcement: null,
      joinCode: nextCode(),
      searchable: false,
      muteAll: false,
      muteUntil: new Map(),
    };
    world.appendMessage(conversation, { senderId: writer, type: 'text', text: `${name} 的消息`, createdAt: at });
    made.push(conversation);
  }
  return made;
}
