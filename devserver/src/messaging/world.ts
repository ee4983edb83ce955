// The messaging server's memory beside the shared users and sessions. It is rebuilt from
// the shared records whenever the state resets.
import { randomUUID } from 'node:crypto';
import type { SharedRecords, StoredUser } from '../model.js';
import type {
  StoredCall,
  StoredConversation,
  StoredDiscussion,
  StoredFavorite,
  StoredFriendRequest,
  StoredJoinRequest,
  StoredMessage,
  StoredMoment,
  StoredSticker,
  StoredTag,
  StoredUpload,
} from './records.js';

export const DEFAULT_CALL_RING_MS = 30_000;

export class MessagingWorld {
  readonly conversations = new Map<string, StoredConversation>();
  /** Each user's friends, in the order the friendships began. */
  readonly friends = new Map<string, string[]>();
  /** Owner id -> friend id -> remark. */
  readonly remarks = new Map<string, Map<string, string>>();
  friendRequests: StoredFriendRequest[] = [];
  joinRequests: StoredJoinRequest[] = [];
  /** Owner id -> tags in display order. */
  readonly friendGroups = new Map<string, StoredTag[]>();
  readonly convGroups = new Map<string, StoredTag[]>();
  /** Blocker id -> blocked ids, newest first. */
  readonly blocks = new Map<string, string[]>();
  readonly uploads = new Map<string, StoredUpload>();
  favorites: StoredFavorite[] = [];
  stickers: StoredSticker[] = [];
  moments: StoredMoment[] = [];
  readonly calls = new Map<string, StoredCall>();
  readonly discussions = new Map<string, StoredDiscussion>();
  callRingMs = DEFAULT_CALL_RING_MS;
  private counter = 0;
  private lastTime = '';

  constructor(readonly state: SharedRecords) {}

  /** Rebuilds everything from the shared state's seeded records; the shared state calls it late in its own reset, before the demo extras. */
  reset(): void {
    for (const call of this.calls.values()) clearTimeout(call.ringTimer);
    for (const map of [this.conversations, this.friends, this.remarks, this.friendGroups, this.convGroups, this.blocks, this.uploads, this.calls, this.discussions]) {
      map.clear();
    }
    this.friendRequests = [];
    this.joinRequests = [];
    this.favorites = [];
    this.stickers = [];
    this.moments = [];
    this.callRingMs = DEFAULT_CALL_RING_MS;
    this.counter = 0;
    this.lastTime = '';
    for (const [a, b] of this.state.friendships) this.addFriendship(a, b);
    for (const seeded of this.state.conversations.values()) {
      const messages = (this.state.messages.get(seeded.id) ?? []).map(
        (message): StoredMessage => ({ ...message, reactions: [], pinned: null }),
      );
      const conversation: StoredConversation = {
        id: seeded.id,
        type: seeded.type,
        name: seeded.name,
        memberIds: [...seeded.memberIds],
        createdAt: seeded.createdAt,
        messages,
        nextSeq: (messages.at(-1)?.seq ?? 0) + 1,
        readSeq: new Map(Object.entries(seeded.readSeq)),
        pinnedBy: new Set(),
        mutedBy: new Set(),
      };
      if (seeded.type === 'group') {
        conversation.group = {
          ownerId: seeded.ownerId ?? seeded.memberIds[0] ?? '',
          adminIds: new Set(),
          avatarColor: seeded.avatarColor ?? '#f59e0b',
          avatarUrl: null,
          nameCustomized: seeded.nameCustomized ?? false,
          announcement: null,
          joinCode: this.newJoinCode(),
          searchable: false,
          muteAll: false,
          muteUntil: new Map(),
        };
      }
      this.conversations.set(conversation.id, conversation);
    }
  }

  /** A fresh id; `random` ids are unguessable, for things reachable without a token. */
  newId(prefix: string, random = false): string {
    return random ? `${prefix}_${randomUUID()}` : `${prefix}_${(++this.counter).toString(36)}`;
  }

  /** The current time in the records' form, never earlier than the last one handed out. */
  now(): string {
    const at = new Date().toISOString();
    this.lastTime = at > this.lastTime ? at : this.lastTime;
    return this.lastTime;
  }

  newJoinCode(): string {
    const taken = new Set([...this.conversations.values()].map((conversation) => conversation.group?.joinCode));
    for (;;) {
      const code = String(100_000_000 + Math.floor(Math.random() * 900_000_000));
      if (!taken.has(code)) return code;
    }
  }

  user(id: string): StoredUser | undefined {
    return this.state.users.get(id);
  }

  friendsOf(userId: string): string[] {
    return this.friends.get(userId) ?? [];
  }

  areFriends(a: string, b: string): boolean {
    return this.friendsOf(a).includes(b);
  }

  addFriendship(a: string, b: string): void {
    for (const [owner, other] of [
      [a, b],
      [b, a],
    ] as const) {
      const list = this.friends.get(owner) ?? [];
      if (!list.includes(other)) list.push(other);
      this.friends.set(owner, list);
    }
  }

  removeFriendship(a: string, b: string): void {
    for (const [owner, other] of [
      [a, b],
      [b, a],
    ] as const) {
      this.friends.set(owner, this.friendsOf(owner).filter((id) => id !== other));
      this.remarks.get(owner)?.delete(other);
      for (const tag of this.friendGroups.get(owner) ?? []) tag.memberIds = tag.memberIds.filter((id) => id !== other);
    }
  }

  remarkOf(ownerId: string, friendId: string): string | undefined {
    return this.remarks.get(ownerId)?.get(friendId);
  }

  blocksOf(userId: string): string[] {
    return this.blocks.get(userId) ?? [];
  }

  isBlocking(blockerId: string, userId: string): boolean {
    return this.blocksOf(blockerId).includes(userId);
  }

  /** The users who see a user's profile changes: friends and everyone sharing a conversation. */
  contactsOf(userId: string): string[] {
    const ids = new Set(this.friendsOf(userId));
    for (const conversation of this.conversations.values()) {
      if (conversation.memberIds.includes(userId)) for (const id of conversation.memberIds) ids.add(id);
    }
    ids.delete(userId);
    return [...ids];
  }

  p2pBetween(a: string, b: string): StoredConversation | undefined {
    for (const conversation of this.conversations.values()) {
      if (conversation.type === 'p2p' && conversation.memberIds.includes(a) && conversation.memberIds.includes(b)) return conversation;
    }
    return undefined;
  }

  createConversation(fields: Pick<StoredConversation, 'type' | 'name' | 'memberIds'> & Partial<StoredConversation>): StoredConversation {
    const conversation: StoredConversation = {
      id: this.newId('c'),
      createdAt: this.now(),
      messages: [],
      nextSeq: 1,
      readSeq: new Map(fields.memberIds.map((id) => [id, 0])),
      pinnedBy: new Set(),
      mutedBy: new Set(),
      ...fields,
    };
    this.conversations.set(conversation.id, conversation);
    return conversation;
  }

  openP2p(a: string, b: string): { conversation: StoredConversation; created: boolean } {
    const existing = this.p2pBetween(a, b);
    if (existing !== undefined) return { conversation: existing, created: false };
    return { conversation: this.createConversation({ type: 'p2p', name: '', memberIds: [a, b] }), created: true };
  }

  /** Appends a message with the next seq; the sender has read everything up to it. */
  appendMessage(
    conversation: StoredConversation,
    fields: Omit<StoredMessage, 'id' | 'seq' | 'conversationId' | 'reactions' | 'pinned' | 'recalled' | 'createdAt'> & { createdAt?: string },
  ): StoredMessage {
    const seq = conversation.nextSeq++;
    const message: StoredMessage = {
      id: `${conversation.id}_m${seq}`,
      seq,
      conversationId: conversation.id,
      reactions: [],
      pinned: null,
      recalled: false,
      createdAt: fields.createdAt ?? this.now(),
      ...fields,
    };
    conversation.messages.push(message);
    if (conversation.memberIds.includes(message.senderId)) conversation.readSeq.set(message.senderId, seq);
    return message;
  }

  /** Adds a group system line, spoken by the conversation itself. */
  appendSystemMessage(conversation: StoredConversation, text: string): StoredMessage {
    return this.appendMessage(conversation, { senderId: conversation.id, type: 'system', text });
  }

  tagsOf(kind: 'friend' | 'conversation', ownerId: string): StoredTag[] {
    const table = kind === 'friend' ? this.friendGroups : this.convGroups;
    let tags = table.get(ownerId);
    if (tags === undefined) {
      tags = [];
      table.set(ownerId, tags);
    }
    return tags;
  }
}
