// Users as the messaging server knows them. Optional members may be absent or null.

export type UserRelation = 'friend' | 'none' | 'incoming' | 'outgoing';

export interface User {
  id: string;
  /** Display name (nickname). */
  name: string;
  /** Account name, shown after an "@". */
  username?: string | null;
  /** The account name in its display form; preferred over `username` wherever a handle is shown. */
  displayUsername?: string | null;
  email?: string | null;
  /** Avatar background colour: "#" and six hexadecimal digits. */
  avatarColor: string;
  online: boolean;
  signature?: string | null;
  title?: string | null;
  department?: string | null;
  mobile?: string | null;
  city?: string | null;
  /** Only in friend-list entries: my alias for this friend. */
  remark?: string | null;
  /** Only in the single-user lookup and in user search hits. */
  relation?: UserRelation | null;
}

/** Short user summary embedded in moments, discussions and call invitations. */
export interface UserRef {
  id: string;
  name: string;
  avatarColor?: string | null;
  online?: boolean | null;
}
