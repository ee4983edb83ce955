// The messenger module: the conversation list beside the chat window of the open conversation,
// and the dialogs that outlive that window.

import { useCallback, useEffect, useMemo, useState } from 'react';
import { SendCardDialog } from '../contacts/dialogs';
import { ErrorBoundary } from '../kit/ErrorBoundary';
import { useChatReader, useChatSelector, type ChatStoreValue } from '../messaging/store';
import type { Navigate } from '../navigation';
import { ChatWindow } from './chat';
import type { ChatWindowComposer } from './composer/types';
import { ForwardDialog, useForwarding } from './forwarding';
import { ChatList, type ChatListEntry } from './list';
import { MessengerLoading, MessengerNoConversations, MessengerNothingOpen } from './messenger/MessengerStates';
import { createChatListEntries } from './messenger/useChatListEntries';
import { useComposerState } from './messenger/useComposerState';

export interface MessengerPageProps {
  /** True while the shell shows this module. */
  active: boolean;
  onNavigate: Navigate;
}

const pickPage = (s: ChatStoreValue) => ({
  ready: s.ready,
  activeConversationId: s.activeConversationId,
  messages: s.messages,
  selectConversation: s.selectConversation,
  setChatVisible: s.setChatVisible,
  sendCardMessage: s.sendCardMessage,
});

/** Picks the list's entries; the same array while every entry is kept (news of a user no row shows). */
function createPickChats(): (s: ChatStoreValue) => ChatListEntry[] {
  const build = createChatListEntries();
  let last: { conversations: ChatStoreValue['conversations']; getUser: ChatStoreValue['getUser']; chats: ChatListEntry[] } | null = null;
  return ({ conversations, getUser }) => {
    if (last?.conversations !== conversations || last.getUser !== getUser) {
      last = { conversations, getUser, chats: build(conversations, getUser) };
    }
    return last.chats;
  };
}

export function MessengerPage({ active, onNavigate }: MessengerPageProps) {
  const { ready, activeConversationId, messages, selectConversation, setChatVisible, sendCardMessage } =
    useChatSelector(pickPage);
  const pickChats = useMemo(createPickChats, []);
  const chats = useChatSelector(pickChats);
  const read = useChatReader();
  const composer = useComposerState({ messages, read }, activeConversationId);
  const [cardPickerOpen, setCardPickerOpen] = useState(false);
  const forwarding = useForwarding(activeConversationId);

  // The window hands every composer action on to the composer, so the card tool rides along with
  // them; the set stays one for the page's life.
  const { forWindow } = composer;
  const composerActions = forWindow.actions;
  const actionsWithCard = useMemo(
    () => ({ ...composerActions, onPickCard: () => setCardPickerOpen(true) }),
    [composerActions],
  );
  const windowComposer = useMemo<ChatWindowComposer>(
    () => ({ ...forWindow, actions: actionsWithCard }),
    [forWindow, actionsWithCard],
  );
  const closeCardPicker = useCallback(() => setCardPickerOpen(false), []);
  const sendCard = useCallback(
    (userId: string) => {
      setCardPickerOpen(false);
      if (activeConversationId !== null) sendCardMessage(activeConversationId, userId);
    },
    [activeConversationId, sendCardMessage],
  );

  useEffect(() => {
    setChatVisible(active);
  }, [active, setChatVisible]);

  const onSelect = useCallback((id: string) => selectConversation(id), [selectConversation]);
  const openFound = activeConversationId !== null && chats.some((chat) => chat.id === activeConversationId);

  let side;
  if (!ready) side = <MessengerLoading />;
  else if (chats.length === 0) side = <MessengerNoConversations onAddFriend={() => onNavigate('contacts')} />;
  else if (!openFound) side = <MessengerNothingOpen />;
  else {
    // Opening another conversation draws a new window, so it clears the fault of the last one.
    side = (
      <ErrorBoundary region="chat-window" resetKey={activeConversationId}>
        <ChatWindow conversationId={activeConversationId} composer={windowComposer} forwarding={forwarding.forWindow} />
      </ErrorBoundary>
    );
  }

  return (
    <div className="msgr-page">
      <ChatList chats={chats} activeId={activeConversationId} drafts={composer.state.drafts} onSelect={onSelect} />
      <section className="msgr-main">{side}</section>
      <SendCardDialog open={cardPickerOpen} onClose={closeCardPicker} onPick={sendCard} />
      <ForwardDialog {...forwarding.dialog} />
    </div>
  );
}
