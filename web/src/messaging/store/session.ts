// The one seam between the chat store and the sign-in state: the session's token and its sign-out.

import { useAuth } from '../../account/AuthProvider';
import { readToken } from '../../account/token';

export interface ChatSessionSource {
  token: string | null;
  signOut(): void | Promise<void>;
}

/**
 * A store signs out only the session it was made for: after an account switch the old store
 * may still see a refusal of its token (its socket closed with 4001, a late 401) before it
 * unmounts, and that must not end the new session.
 */
export function signOutIfCurrent(token: string | null, signOut: () => void | Promise<void>): void | Promise<void> {
  if (token === null || readToken() !== token) return undefined;
  return signOut();
}

export function useChatSession(): ChatSessionSource {
  const { token, signOut } = useAuth();
  return { token, signOut };
}
