// Mounts the chat window of one conversation with the real sign-in state and chat store, for
// the browser checks of the timeline: layout, scrolling and media need a real engine.

import { useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import '../../styles/index.css';
import { AuthProvider, useAuth } from '../../src/account/AuthProvider';
import { ChatWindow } from '../../src/conversations/chat';
import { ForwardDialog, useForwarding } from '../../src/conversations/forwarding';
import { useComposerState } from '../../src/conversations/messenger/useComposerState';
import { ChatStoreProvider, useChatReader, useChatStore } from '../../src/messaging/store';

declare global {
  interface Window {
    chatLab: { jump: (seq: number, messageId: string) => Promise<void> };
  }
}

function OpenConversation({ conversationId }: { conversationId: string }) {
  const store = useChatStore();
  const { ready, selectConversation, setChatVisible, jumpToMessage } = store;
  const read = useChatReader();
  const composer = useComposerState({ messages: store.messages, read }, store.activeConversationId);
  const forwarding = useForwarding(store.activeConversationId);
  useEffect(() => {
    if (!ready) return;
    setChatVisible(true);
    selectConversation(conversationId);
  }, [ready, conversationId, selectConversation, setChatVisible]);
  useEffect(() => {
    window.chatLab = { jump: (seq, messageId) => jumpToMessage(conversationId, seq, messageId) };
  }, [conversationId, jumpToMessage]);
  const found = store.conversations.some((conversation) => conversation.id === conversationId);
  if (store.activeConversationId !== conversationId || !found) return null;
  return (
    <div style={{ display: 'flex', height: '100vh' }}>
      <ChatWindow conversationId={conversationId} composer={composer.forWindow} forwarding={forwarding.forWindow} />
      <ForwardDialog {...forwarding.dialog} />
    </div>
  );
}

function SignedIn({ conversationId }: { conversationId: string }) {
  const { status, token } = useAuth();
  if (status !== 'authed') return null;
  return (
    <ChatStoreProvider key={token}>
      <OpenConversation conversationId={conversationId} />
    </ChatStoreProvider>
  );
}

export function mountChat(conversationId: string): void {
  const host = document.createElement('div');
  document.body.append(host);
  createRoot(host).render(
    <AuthProvider>
      <SignedIn conversationId={conversationId} />
    </AuthProvider>,
  );
}
