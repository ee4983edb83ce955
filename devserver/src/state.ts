// The servers' whole memory: users, sessions by bearer token, conversations and messages.
import { randomBytes, randomUUID } from 'node:crypto';
import { AccountState } from './account/account-state.js';
import { addDemoExtras } from './messaging/demo-seed.js';
import { MessagingWorld } from './messaging/world.js';
import type { Friendship, Session, StoredConversation, StoredMessage, StoredUser } from './model.js';
import { buildSeed, type SeedName } from './seed.js';

const SESSION_LIFETIME_MS = 7 * 24 * 60 * 60 * 1000;

export class DevState {
  readonly users = new Map<string, StoredUser>();
  readonly sessions = new Map<string, Session>();
  readonly conversations = new Map<string, StoredConversation>();
  /** Messages of each conversation in `seq` order. */
  readonly messages = new Map<string, StoredMessage[]>();
  friendships: Friendship[] = [];
  /** Sign-in, two-step and avatar-file records of the account server. */
  readonly account = new AccountState();
  /** Everything of the messaging server beyond users and sessions. */
  readonly messaging: MessagingWorld = new MessagingWorld(this);

  constructor(readonly seedName: SeedName) {
    this.reset();
  }

  /** Back to the seed: every session and every change is forgotten. */
  reset(): void {
    const seed = buildSeed(this.seedName);
    this.users.clear();
    this.sessions.clear();
    this.conversations.clear();
    this.messages.clear();
    for (const user of seed.users) this.users.set(user.id, user);
    for (const conversation of seed.conversations) {
      this.conversations.set(conversation.id, conversation);
      this.messages.set(conversation.id, []);
    }
    for (const message of seed.messages) this.messages.get(message.conversationId)?.push(message);
    for (const list of this.messages.values()) list.sort((a, b) => a.seq - b.seq);
    this.friendships = seed.friendships;
    this.account.reset(this.seedName);
    this.messaging.reset();
    if (this.seedName === 'demo') addDemoExtras(this.messaging);
  }

  createSession(userId: string, now = new Date()): Session {
    if (!this.users.has(userId)) throw new Error(`no user ${userId}`);
    const at = now.toISOString();
    const session: Session = {
      id: randomUUID(),
      token: randomBytes(32).toString('base64url'),
      userId,
      createdAt: at,
      updatedAt: at,
      expiresAt: new Date(now.getTime() + SESSION_LIFETIME_MS).toISOString(),
    };
    this.sessions.set(session.token, session);
    return session;
  }

  /** The live session of a token with its user; expired sessions are dropped. */
  sessionFor(token: string, now = new Date()): { session: Session; user: StoredUser } | undefined {
    const session = this.sessions.get(token);
    if (session === undefined) return undefined;
    const user = this.users.get(session.userId);
    if (user === undefined || session.expiresAt <= now.toISOString()) {
      this.sessions.delete(token);
      return undefined;
    }
    return { session, user };
  }
}
