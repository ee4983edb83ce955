// The messenger module: the conversation list beside the chat window of the open conversation.

import { useCallback, useEffect } from 'react';
import { useChatStore } from '../messaging/store';
import type { Navigate } from '../shell/modules';
import { ChatWindow } from './chat';
import { ChatList } from './list';
import { MessengerLoading, MessengerNoConversations, MessengerNothingOpen } from './messenger/MessengerStates';
import { useChatListEntries } from './messenger/useChatListEntries';
import { useComposerState } from './messenger/useComposerState';

export interface MessengerPageProps {
  /** True while the shell shows this module. */
  active: boolean;
  onNavigate: Navigate;
}

export function MessengerPage({ active, onNavigate }: MessengerPageProps) {
  const store = useChatStore();
  const { ready, conversations, getUser, activeConversationId, selectConversation, setChatVisible } = store;
  const chats = useChatListEntries(conversations, getUser);
  const composer = useComposerState(store, activeConversationId);

  useEffect(() => {
    setChatVisible(active);
  }, [active, setChatVisible]);

  const onSelect = useCallback((id: string) => selectConversation(id), [selectConversation]);
  const openFound = activeConversationId !== null && chats.some((chat) => chat.id === activeConversationId);

  let side;
  if (!ready) side = <MessengerLoading />;
  else if (chats.length === 0) side = <MessengerNoConversations onAddFriend={() => onNavigate('contacts')} />;
  else if (!openFound) side = <MessengerNothingOpen />;
  else side = <ChatWindow conversationId={activeConversationId} composer={composer.forWindow} />;

  return (
    <div className="msgr-page">
      <ChatList chats={chats} activeId={activeConversationId} drafts={composer.state.drafts} onSelect={onSelect} />
      <section className="msgr-main">{side}</section>
    </div>
  );
}
