// Owns the chat store of one signed-in session and offers it to every view.

import { createContext, useContext, useEffect, useMemo, useRef, useSyncExternalStore, type ReactNode } from 'react';
import { createDerivations } from './derived';
import { createChatController, defaultChatDeps } from './runtime/controller';
import type { ChatDeps, ChatSession } from './runtime/runtime';
import { signOutIfCurrent, useChatSession } from './session';
import { buildChatStoreValue, type ChatStoreValue } from './value';

export const ChatStoreContext = createContext<ChatStoreValue | null>(null);

export const OUTSIDE_PROVIDER_MESSAGE = 'useChatStore 必须在 <ChatStoreProvider> 内使用';

interface ChatStoreProviderProps {
  children: ReactNode;
  /** Outside services; the real socket and clock unless a test replaces them. */
  deps?: ChatDeps;
}

export function ChatStoreProvider({ children, deps = defaultChatDeps }: ChatStoreProviderProps) {
  const { token, signOut } = useChatSession();
  const signOutRef = useRef(signOut);
  signOutRef.current = signOut;

  // A new token is a new session: a fresh store, never the old one's state or socket.
  const controller = useMemo(() => {
    const session: ChatSession = {
      token: token ?? '',
      signOut: () => void signOutIfCurrent(token, signOutRef.current),
    };
    return createChatController(session, deps);
  }, [token, deps]);

  useEffect(() => {
    // Without a token there is nothing to load; the gate mounts the store only when signed in.
    if (token === null) return;
    controller.start();
    return () => controller.stop();
  }, [controller, token]);

  const state = useSyncExternalStore(controller.store.subscribe, controller.store.getState);
  const derive = useMemo(() => createDerivations(), [controller]);
  const value = useMemo(() => buildChatStoreValue(state, derive(state), controller.actions), [state, derive, controller]);

  return <ChatStoreContext.Provider value={value}>{children}</ChatStoreContext.Provider>;
}

export function useChatStore(): ChatStoreValue {
  const value = useContext(ChatStoreContext);
  if (!value) throw new Error(OUTSIDE_PROVIDER_MESSAGE);
  return value;
}
