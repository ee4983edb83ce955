// Records as the client reads them, and the server-side records they are made from.

/** A user as the messaging server sends it. */
export interface User {
  id: string;
  name: string;
  username?: string;
  displayUsername?: string;
  email?: string;
  avatarColor: string;
  online: boolean;
  signature?: string;
  title?: string;
  department?: string;
  mobile?: string;
  city?: string;
}

/** A user as the account server sends it. */
export interface AccountUser {
  id: string;
  name: string;
  username: string;
  displayUsername: string;
  email: string;
  image: string | null;
}

/** What the servers keep about a user: the profile plus the account's own fields. */
export interface StoredUser extends Omit<User, 'username' | 'displayUsername' | 'email'> {
  username: string;
  displayUsername: string;
  email: string;
  /** Salted scrypt hash (account/passwords.ts), never the password itself. */
  passwordHash: string;
  image: string | null;
}

export interface Session {
  id: string;
  token: string;
  userId: string;
  createdAt: string;
  updatedAt: string;
  expiresAt: string;
}

export type ConversationType = 'p2p' | 'group';

export interface StoredConversation {
  id: string;
  type: ConversationType;
  name: string;
  memberIds: string[];
  ownerId?: string;
  avatarColor?: string;
  nameCustomized?: boolean;
  createdAt: string;
  /** Highest `seq` each member has read. */
  readSeq: Record<string, number>;
}

export type MessageType = 'text' | 'image' | 'file' | 'voice' | 'video' | 'card' | 'record' | 'system' | 'call';

export interface StoredMessage {
  id: string;
  seq: number;
  conversationId: string;
  senderId: string;
  type: MessageType;
  text: string;
  recalled: boolean;
  createdAt: string;
}

/** A friendship between two users, stored once per pair. */
export type Friendship = [string, string];

export interface SeedData {
  users: StoredUser[];
  friendships: Friendship[];
  conversations: StoredConversation[];
  messages: StoredMessage[];
}

/** The records both servers share, as the messaging world reads them when it rebuilds itself. */
export interface SharedRecords {
  readonly users: ReadonlyMap<string, StoredUser>;
  readonly conversations: ReadonlyMap<string, StoredConversation>;
  /** Messages of each conversation in `seq` order. */
  readonly messages: ReadonlyMap<string, readonly StoredMessage[]>;
  readonly friendships: readonly Friendship[];
}

export function toUser(stored: StoredUser): User {
  const { passwordHash: _passwordHash, image: _image, ...user } = stored;
  return user;
}

export function toAccountUser(stored: StoredUser): AccountUser {
  const { id, name, username, displayUsername, email, image } = stored;
  return { id, name, username, displayUsername, email, image };
}
