// Owns the chat store of one signed-in session and offers it to every view.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useSyncExternalStore, type ReactNode } from 'react';
import { createChatStoreHandle, shallowEqual, type ChatStoreHandle } from './chatStoreHandle';
import { createDerivations } from './derived';
import { createChatController, defaultChatDeps } from './runtime/controller';
import type { ChatDeps, ChatSession } from './runtime/runtime';
import { signOutIfCurrent, useChatSession } from './session';
import type { ChatStoreValue } from './value';

/** A fixed value in place of a live store (views shown on their own). */
export const ChatStoreContext = createContext<ChatStoreValue | null>(null);

const ChatStoreHandleContext = createContext<ChatStoreHandle | null>(null);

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

  const handle = useMemo(
    () => createChatStoreHandle(controller.store, createDerivations(), controller.actions),
    [controller],
  );

  return <ChatStoreHandleContext.Provider value={handle}>{children}</ChatStoreHandleContext.Provider>;
}

const NO_CHANGES = () => () => undefined;

/** The live handle, or one over the fixed value; fails outside a provider. */
function useHandle(): ChatStoreHandle {
  const live = useContext(ChatStoreHandleContext);
  const fixed = useContext(ChatStoreContext);
  if (live) return live;
  if (!fixed) throw new Error(OUTSIDE_PROVIDER_MESSAGE);
  return { subscribe: NO_CHANGES, getValue: () => fixed };
}

/** The whole value; the view is drawn again on every change of the state. */
export function useChatStore(): ChatStoreValue {
  const handle = useHandle();
  return useSyncExternalStore(handle.subscribe, handle.getValue);
}

/**
 * What `select` picks from the value; the view is drawn again only when that changes (an
 * object of picked members counts as the same while every member keeps its identity).
 */
export function useChatSelector<T>(select: (value: ChatStoreValue) => T): T {
  const handle = useHandle();
  const last = useRef<{ value: ChatStoreValue; select: (value: ChatStoreValue) => T; picked: T } | null>(null);
  const getPicked = () => {
    const value = handle.getValue();
    const held = last.current;
    if (held && held.value === value && held.select === select) return held.picked;
    const fresh = select(value);
    const picked = held && shallowEqual(held.picked, fresh) ? held.picked : fresh;
    last.current = { value, select, picked };
    return picked;
  };
  return useSyncExternalStore(handle.subscribe, getPicked);
}

/**
 * Like `useChatSelector` while `live`; otherwise keeps what it picked last, so a view that is
 * not shown (a closed dialog) is not drawn again by changes of the state.
 */
export function useChatSelectorWhile<T>(live: boolean, select: (value: ChatStoreValue) => T): T {
  const held = useRef<{ picked: T } | null>(null);
  const gated = useCallback(
    (value: ChatStoreValue) => {
      if (!live && held.current !== null) return held.current.picked;
      const picked = select(value);
      held.current = { picked };
      return picked;
    },
    [live, select],
  );
  return useChatSelector(gated);
}

/**
 * Reads the value as it is when called, for work that runs on events rather than in a render:
 * the view is not drawn again by changes of the state. The function stays the same.
 */
export function useChatReader(): () => ChatStoreValue {
  const handle = useHandle();
  const latest = useRef(handle);
  latest.current = handle;
  return useCallback(() => latest.current.getValue(), []);
}
