// The one seam between the chat store and the sign-in state: the session's token and its
// sign-out. Tests provide a fake session through the context.

import { createContext, useContext } from 'react';

export interface ChatSessionSource {
  token: string | null;
  signOut(): void | Promise<void>;
}

export const ChatSessionContext = createContext<ChatSessionSource | null>(null);

export function useChatSession(): ChatSessionSource {
  const session = useContext(ChatSessionContext);
  if (!session) throw new Error('ChatStoreProvider needs the signed-in session');
  return session;
}
