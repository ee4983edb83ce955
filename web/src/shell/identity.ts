import type { AccountUser } from '../account/accountUser';
import type { User } from '../messaging';
import { avatarColorFor } from '../theme/format';

// Who is signed in, as the rail, the account menu and the title bar show it: the messaging
// server's record of me first, the account server's user behind it.

export const FALLBACK_DISPLAY_NAME = '纽维账号';
export const ADD_FRIEND_PREFIX = 'tarvonex:add-friend:';

export interface AccountIdentity {
  userId: string;
  name: string;
  displayName: string;
  /** "@" and the account name; empty when there is no name or no account name. */
  handle: string;
  email: string;
  avatarColor: string;
  signature: string;
  username: string;
  displayUsername: string;
}

type Me = Pick<User, 'id' | 'name' | 'avatarColor' | 'signature' | 'username' | 'displayUsername'>;

export function accountIdentity(account: AccountUser | null, me: Me | null): AccountIdentity {
  const name = me?.name || account?.name || '';
  const username = account?.username || me?.username || '';
  const displayUsername = account?.displayUsername || me?.displayUsername || '';
  const displayName = name || displayUsername || username || FALLBACK_DISPLAY_NAME;
  const userId = me?.id || account?.id || '';
  return {
    userId,
    name,
    displayName,
    handle: name && username ? `@${displayUsername || username}` : '',
    email: account?.email || '',
    avatarColor: me?.avatarColor || avatarColorFor(me?.id || account?.id || displayName),
    signature: me?.signature || '',
    username,
    displayUsername,
  };
}

/** The nickname of the title bar: the name, else the account name. */
export function titleNickname(identity: AccountIdentity): string {
  return identity.name || identity.displayUsername || identity.username;
}

export interface BusinessCard {
  displayName: string;
  handle: string;
  email: string;
  avatarColor: string;
  userId: string;
  qrValue: string;
  hint: string;
}

export function businessCard(identity: AccountIdentity): BusinessCard {
  const identifier = identity.username || identity.email || identity.userId;
  let hint = '账号';
  if (identity.username) hint = `用户名「@${identity.displayUsername || identity.username}」`;
  else if (identity.email) hint = `邮箱「${identity.email}」`;
  return {
    displayName: identity.displayName,
    handle: identity.handle,
    email: identity.email,
    avatarColor: identity.avatarColor,
    userId: identity.userId,
    qrValue: ADD_FRIEND_PREFIX + (identifier || identity.displayName),
    hint,
  };
}
