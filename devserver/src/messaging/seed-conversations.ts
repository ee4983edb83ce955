// Many group conversations for one user at once, each with one text message, for tests and
// benchmarks of a long conversation list. Made quietly: no events go out, so a client that
// signs in afterwards finds them all in its first list.
import { HttpError } from '../http.js';
import type { StoredConversation } from './records.js';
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

function invalid(message: string): HttpError {
  return new HttpError(400, 'INVALID_REQUEST', message);
}

export function parseSeedConversationsSpec(input: unknown, world: MessagingWorld): SeedConversationsSpec {
  if (typeof input !== 'object' || input === null || Array.isArray(input)) throw invalid('the body must be a JSON object');
  const fields = input as Record<string, unknown>;
  if (typeof fields.userId !== 'string' || world.user(fields.userId) === undefined) throw invalid('userId must name a user');
  if (fields.memberId !== undefined && (typeof fields.memberId !== 'string' || world.user(fields.memberId) === undefined || fields.memberId === fields.userId)) {
    throw invalid('memberId must name another user');
  }
  const count = fields.count;
  if (!Number.isInteger(count) || (count as number) < 1 || (count as number) > MAX_SEEDED_CONVERSATIONS) {
    throw invalid(`count must be a whole number from 1 to ${MAX_SEEDED_CONVERSATIONS}`);
  }
  if (fields.label !== undefined && typeof fields.label !== 'string') throw invalid('label must be a string');
  return { userId: fields.userId, memberId: fields.memberId as string | undefined, count: count as number, label: fields.label ?? '会话' };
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
