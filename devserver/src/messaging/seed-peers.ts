// Many users at once, each a friend of one user with a one-to-one conversation holding one
// message from them, for tests and benchmarks of events from many different people. Made
// quietly: no events go out, so a client that signs in afterwards finds them in its first lists.
// They last until the state is reset, which rebuilds the users from the seed.
import { HttpError } from '../http.js';
import type { StoredUser } from '../model.js';
import type { StoredConversation } from './records.js';
import { seedFields, seedLabel, seedNumber, seedUserId } from './seed-body.js';
import type { MessagingWorld } from './world.js';

export const MAX_SEEDED_PEERS = 10_000;
const AVATAR_COLORS = ['#4f7cff', '#22a06b', '#e0588a', '#8b5cf6', '#0ea5e9', '#f59e0b'];
/** The conversations' messages lie this far apart, newest first, ending now. */
const MESSAGE_SPACING_MS = 1_000;

export interface SeedPeersSpec {
  userId: string;
  count: number;
  label: string;
}

export interface SeededPeer {
  userId: string;
  conversationId: string;
}

export function parseSeedPeersSpec(input: unknown, world: MessagingWorld): SeedPeersSpec {
  const fields = seedFields(input);
  const userId = seedUserId(fields.userId, world);
  const count = seedNumber(fields.count, 'count', 1, MAX_SEEDED_PEERS);
  return { userId, count, label: seedLabel(fields.label, '联系人') };
}

/** The shared user table, which the messaging world reads through a read-only view. */
function userTable(world: MessagingWorld): Map<string, StoredUser> {
  const users = world.state.users;
  if (!(users instanceof Map)) throw new HttpError(500, 'INTERNAL', 'the user table cannot take new users');
  return users;
}

/** A user id not yet taken, from the label's run of numbers. */
function freeId(users: Map<string, StoredUser>, from: number): { id: string; next: number } {
  for (let n = from; ; n += 1) {
    const id = `u_peer_${n}`;
    if (!users.has(id)) return { id, next: n + 1 };
  }
}

/**
 * Peer `n` (from 1) is named "label n", offline, and its message "label n 的消息", n seconds
 * older than now, is unread for the user.
 */
export function seedPeers(spec: SeedPeersSpec, world: MessagingWorld): SeededPeer[] {
  const users = userTable(world);
  const newest = Date.parse(world.now());
  const made: SeededPeer[] = [];
  let from = 1;
  for (let n = 1; n <= spec.count; n += 1) {
    const free = freeId(users, from);
    from = free.next;
    const name = `${spec.label} ${n}`;
    users.set(free.id, {
      id: free.id,
      name,
      username: free.id,
      displayUsername: free.id,
      email: `${free.id}@peers.test`,
      avatarColor: AVATAR_COLORS[n % AVATAR_COLORS.length] ?? '#4f7cff',
      online: false,
      // No password signs in as a seeded peer; sessions come from the sessions control.
      passwordHash: '',
      image: null,
    });
    world.addFriendship(spec.userId, free.id);
    const at = new Date(newest - n * MESSAGE_SPACING_MS).toISOString();
    const conversation: StoredConversation = world.createConversation({ type: 'p2p', name: '', memberIds: [spec.userId, free.id], createdAt: at });
    world.appendMessage(conversation, { senderId: free.id, type: 'text', text: `${name} 的消息`, createdAt: at });
    made.push({ userId: free.id, conversationId: conversation.id });
  }
  return made;
}
