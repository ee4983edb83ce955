// The one seam between the chat store and the sign-in state: the session's token and its sign-out.

import { useAuth } from '../../account/AuthProvider';

export interface ChatSessionSource {
  token: string | null;
  signOut(): void | Promise<void>;
}

export function useChatSession(): ChatSessionSource {
  const { token, signOut } = useAuth();
  return { token, signOut };
}
