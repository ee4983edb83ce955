// Per-conversation composer state and the composer's actions on the open conversation.

import { useEffect, useMemo, useRef, useState } from 'react';
import type { ChatStoreValue } from '../../messaging/store';
import { isSendBlocked } from '../chat/chatWindowData';
import type { ChatWindowComposer, ComposerActions, ReplyTarget } from '../composer/types';
import type { MentionPick } from '../message/mentions';
import {
  afterSend,
  EMPTY_COMPOSER_STATE,
  mentionsToSend,
  replyTargetOf,
  withDraft,
  withoutRecalledReplies,
  withPick,
  withReply,
  type ComposerState,
} from './composerState';

export interface OpenComposer {
  state: ComposerState;
  draft: string;
  replyTo: ReplyTarget | null;
  actions: ComposerActions;
  /** What the chat window of the open conversation gets; a new object only with its draft or reply target. */
  forWindow: ChatWindowComposer;
}

/** What the composer needs of the store: the message lists it watches, and the rest read when it acts. */
export interface ComposerSource {
  messages: ChatStoreValue['messages'];
  read: () => ChatStoreValue;
}

export function useComposerState({ messages, read }: ComposerSource, openId: string | null): OpenComposer {
  const [state, setState] = useState<ComposerState>(EMPTY_COMPOSER_STATE);
  const latest = useRef({ read, openId, state });
  latest.current = { read, openId, state };

  // Set only when a reply target was recalled: even an update that keeps the state costs a commit.
  useEffect(() => {
    const recalled = (convId: string, messageId: string) => messages.get(convId)?.get(messageId)?.recalled === true;
    const current = latest.current.state;
    if (withoutRecalledReplies(current, recalled) !== current) setState((state) => withoutRecalledReplies(state, recalled));
  }, [messages]);

  // One set of functions for the page's life; each reads the newest store and open conversation.
  const actions = useMemo<ComposerActions>(() => {
    const open = () => {
      const { read: readNow, openId: id } = latest.current;
      const now = readNow();
      const conversation = id === null ? undefined : now.conversations.find((entry) => entry.id === id);
      return conversation ? { store: now, conversation } : null;
    };
    const replyId = (convId: string) => latest.current.state.replies[convId]?.id;
    const sendOptions = (convId: string) => {
      const id = replyId(convId);
      return id === undefined ? {} : { replyToId: id };
    };
    const sent = (convId: string, clearDraft: boolean) => setState((current) => afterSend(current, convId, clearDraft));

    return {
      onDraftChange(text) {
        const target = open();
        if (!target) return;
        const { store: now, conversation } = target;
        setState((current) => withDraft(current, conversation.id, text));
        if (text.trim() !== '' && !isSendBlocked(conversation, now.friends)) now.sendTyping(conversation.id);
      },
      onSend(text) {
        const target = open();
        if (!target) return;
        const { store: now, conversation } = target;
        const mentions = mentionsToSend(conversation.type === 'group', text, latest.current.state.picks[conversation.id]);
        const options: { replyToId?: string; mentions?: string[] } = sendOptions(conversation.id);
        if (mentions.length > 0) options.mentions = mentions;
        now.sendMessage(conversation.id, text, options);
        sent(conversation.id, true);
      },
      onSendImage(file) {
        const target = open();
        if (!target) return;
        target.store.sendImageMessage(target.conversation.id, file, sendOptions(target.conversation.id));
        sent(target.conversation.id, false);
      },
      onSendFile(file) {
        const target = open();
        if (!target) return;
        target.store.sendFileMessage(target.conversation.id, file, sendOptions(target.conversation.id));
        sent(target.conversation.id, false);
      },
      onSendVoice(file, seconds) {
        const target = open();
        if (!target) return;
        target.store.sendVoiceMessage(target.conversation.id, file, seconds, sendOptions(target.conversation.id));
        sent(target.conversation.id, false);
      },
      onSendVideo(file, meta) {
        const target = open();
        if (!target) return;
        target.store.sendVideoMessage(target.conversation.id, file, meta, sendOptions(target.conversation.id));
        sent(target.conversation.id, false);
      },
      onSendSticker(sticker) {
        const target = open();
        if (target) target.store.sendStickerMessage(target.conversation.id, sticker);
      },
      onReply(messageId) {
        const target = open();
        if (!target) return;
        const { store: now, conversation } = target;
        const reply = replyTargetOf(now.messages.get(conversation.id)?.get(messageId), now.getUser);
        if (reply) setState((current) => withReply(current, conversation.id, reply));
      },
      onCancelReply() {
        const id = latest.current.openId;
        if (id !== null) setState((current) => withReply(current, id, null));
      },
      onPickMention(member) {
        const id = latest.current.openId;
        if (id !== null) setState((current) => withPick(current, id, member));
      },
    };
  }, []);

  const draft = openId === null ? '' : (state.drafts[openId] ?? '');
  const replyTo = openId === null ? null : (state.replies[openId] ?? null);
  const forWindow = useMemo(() => ({ draft, replyTo, actions }), [draft, replyTo, actions]);
  return { state, draft, replyTo, actions, forWindow };
}
