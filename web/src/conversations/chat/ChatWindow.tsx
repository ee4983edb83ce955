// The chat window of one conversation, wired to the chat store: the messenger page mounts it
// with the open conversation's id while that conversation exists.

import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ApiError, apiAddSticker, serverNow } from '../../messaging';
import { MessageList, useChatReader, useChatSelector, type ChatStoreValue } from '../../messaging/store';
import type { ChatWindowComposer } from '../composer/types';
import { saveToFavorites } from '../favorites';
import type { ChatForwarding } from '../forwarding';
import { createMessageViewBuilder } from '../message/viewBuilder';
import {
  chatEntityOf,
  isInputMuted,
  isPeerTyping,
  isSendBlocked,
  mentionMembersOf,
  pinBannerOf,
  selfMuteRemainingMs,
} from './chatWindowData';
import { ChatWindowView, type ChatNotice } from './ChatWindowView';
import { createNamesLookup } from './namesLookup';
import { EMPTY_TIMELINE, idsOf, type TimelineList } from './timelineList';
import { isSelectable } from './windowRules';

export interface ChatWindowProps {
  conversationId: string;
  composer: ChatWindowComposer;
  /** The page's forward dialog, which outlives this window. */
  forwarding: ChatForwarding;
}

export const NOTICE_MS = 3000;
export const MAX_SELECTED = 100;
const MAX_TIMER_MS = 2 ** 31 - 1;

function failureText(error: unknown, fallback: string): string {
  return error instanceof ApiError && error.message ? error.message : fallback;
}

/** Hands out one function per name that always calls the newest implementation. */
function useStableActions<T extends Record<string, (...args: never[]) => unknown>>(actions: T): T {
  const latest = useRef(actions);
  latest.current = actions;
  return useMemo(() => {
    const stable = {} as Record<string, unknown>;
    for (const name of Object.keys(latest.current)) {
      stable[name] = (...args: never[]) => latest.current[name]?.(...args);
    }
    return stable as T;
    // The names never change; only their implementations do.
  }, []);
}

/** Picks exactly the records of one conversation that the window shows. */
function createPickWindow(conversationId: string) {
  const namesOf = createNamesLookup();
  return (s: ChatStoreValue) => {
    const conversation = s.conversations.find((entry) => entry.id === conversationId);
    return {
      conversation,
      list: s.messages.get(conversationId) ?? MessageList.EMPTY,
      meId: s.meId,
      getUser: namesOf(s.getUser),
      members: s.members[conversationId],
      pins: s.pins[conversationId],
      typing: s.typing[conversationId],
      jump: s.pendingJump?.convId === conversationId ? s.pendingJump : null,
      hasMore: s.hasMore[conversationId] ?? false,
      hasMoreAfter: s.hasMoreAfter[conversationId] ?? false,
      settingsBadge: s.joinReqBadge[conversationId] ?? 0,
      sendBlocked: conversation ? isSendBlocked(conversation, s.friends) : false,
      loadPins: s.loadPins,
      loadMembers: s.loadMembers,
      onSendError: s.onSendError,
    };
  };
}

function ChatWindowConnected({ conversationId, composer, forwarding }: ChatWindowProps) {
  const pickWindow = useMemo(() => createPickWindow(conversationId), [conversationId]);
  const picked = useChatSelector(pickWindow);
  const { conversation, list, getUser, meId, members, pins, loadPins, loadMembers, onSendError } = picked;
  const read = useChatReader();

  const [notice, setNotice] = useState<ChatNotice | null>(null);
  const noticeTimer = useRef<number | null>(null);
  const [selecting, setSelecting] = useState(false);
  const [selectedIds, setSelectedIds] = useState<string[]>([]);
  const [muteCheck, setMuteCheck] = useState(0);
  const [shownFor, setShownFor] = useState(conversationId);

  const clearNoticeTimer = () => {
    if (noticeTimer.current !== null) window.clearTimeout(noticeTimer.current);
    noticeTimer.current = null;
  };
  const showNotice = useCallback((text: string, ok: boolean) => {
    clearNoticeTimer();
    setNotice({ text, ok });
    noticeTimer.current = window.setTimeout(() => {
      noticeTimer.current = null;
      setNotice(null);
    }, NOTICE_MS);
  }, []);
  if (shownFor !== conversationId) {
    setShownFor(conversationId);
    setNotice(null);
    setSelecting(false);
    setSelectedIds([]);
  }
  useEffect(() => clearNoticeTimer, [conversationId]);

  const chat = conversation ? chatEntityOf(conversation, getUser) : null;
  const { id: chatId, type, name, avatarColor, avatarEmoji, peerId } = chat ?? {};
  // Views name the conversation when it speaks itself; they change only with those fields.
  const viewChat = useMemo(
    () => (chatId && type && name !== undefined ? { id: chatId, type, name, avatarColor, avatarEmoji, peerId } : null),
    [chatId, type, name, avatarColor, avatarEmoji, peerId],
  );

  // Rows draw the conversation's kind and the peer's read mark; its other news (presence, the
  // list's summary) builds no view again.
  const { type: convType, peerLastReadSeq } = conversation ?? {};
  const viewConversation = useMemo(
    () => (convType !== undefined && peerLastReadSeq !== undefined ? { id: conversationId, type: convType, peerLastReadSeq } : null),
    [conversationId, convType, peerLastReadSeq],
  );
  // Views are built for the rows the timeline draws, when it draws them; the ids change only with the list.
  const buildViews = useMemo(createMessageViewBuilder, []);
  const ids = useMemo(() => idsOf(list.toArray()), [list]);
  const timeline = useMemo<TimelineList>(() => {
    if (!viewConversation || !viewChat) return EMPTY_TIMELINE;
    const messages = list.toArray();
    const inputs = { conversation: viewConversation, chat: viewChat, meId, getUser };
    return { ids, last: messages.at(-1), viewsOf: (drawn) => buildViews(messages, inputs, drawn) };
  }, [buildViews, list, ids, viewConversation, viewChat, meId, getUser]);

  const remainingMute = conversation ? selfMuteRemainingMs(conversation, serverNow()) : 0;
  useEffect(() => {
    if (remainingMute <= 0) return;
    const timer = window.setTimeout(() => setMuteCheck((count) => count + 1), Math.min(remainingMute + 1000, MAX_TIMER_MS));
    return () => window.clearTimeout(timer);
  }, [remainingMute, muteCheck]);

  // A refresh of the lists forgets pins and members; the open group then asks again.
  const isGroup = conversation?.type === 'group';
  const pinsMissing = isGroup && pins === undefined;
  const membersMissing = isGroup && members === undefined;
  useEffect(() => {
    if (pinsMissing) loadPins(conversationId).catch(() => undefined);
  }, [conversationId, pinsMissing, loadPins]);
  useEffect(() => {
    if (membersMissing) loadMembers(conversationId).catch(() => undefined);
  }, [conversationId, membersMissing, loadMembers]);

  useEffect(
    () =>
      onSendError((convId, error) => {
        if (convId !== conversationId) return;
        if (error instanceof ApiError && error.status > 0 && error.status !== 401) showNotice(error.message, false);
      }),
    [onSendError, conversationId, showNotice],
  );

  // Set only when a chosen message went: setting the same list still costs a commit.
  useEffect(() => {
    const kept = selectedIds.filter((id) => {
      const message = list.get(id);
      return message !== undefined && isSelectable(message);
    });
    if (kept.length !== selectedIds.length) setSelectedIds(kept);
  }, [list, selectedIds]);

  const inTimelineOrder = (ids: readonly string[]) => {
    const chosen = new Set(ids);
    return list.toArray().filter((message) => chosen.has(message.id)).map((message) => message.id);
  };

  const holdsRecord = selectedIds.some((id) => list.get(id)?.type === 'record');
  const actions = useStableActions({
    onLoadOlder: () => read().loadOlder(conversationId),
    onLoadNewer: () => read().loadNewer(conversationId),
    onBackToLatest: () => {
      read().resetToLatest(conversationId).catch(() => showNotice('回到最新失败，请稍后重试', false));
    },
    onJumpDone: () => read().clearPendingJump(),
    onJumpToMessage: (messageId: string, seq: number) => {
      read()
        .jumpToMessage(conversationId, seq, messageId)
        .catch((error: unknown) => showNotice(failureText(error, '未能定位到该消息'), false));
    },
    onRetry: (id: string) => read().retryMessage(conversationId, id),
    onTogglePin: (id: string, pinnedNow: boolean) => {
      const { pinMessage, unpinMessage } = read();
      const toggle = pinnedNow ? unpinMessage : pinMessage;
      toggle(conversationId, id).catch(() => undefined);
    },
    onRecall: (id: string) => {
      read().recallMessage(conversationId, id).catch((error: unknown) => showNotice(failureText(error, '撤回失败，请稍后重试'), false));
    },
    onForward: (id: string) => forwarding.open({ kind: 'single', convId: conversationId, messageId: id }),
    onFavorite: (id: string) => {
      void saveToFavorites(conversationId, id).then(({ text, ok }) => showNotice(text, ok));
    },
    onAddSticker: (id: string) => {
      const uploadId = list.get(id)?.image?.uploadId;
      if (!uploadId) return;
      apiAddSticker(uploadId).then(
        () => showNotice('已添加到表情', true),
        (error: unknown) => showNotice(failureText(error, '添加失败，请稍后重试'), false),
      );
    },
    onToggleReaction: (id: string, emoji: string, remove: boolean) =>
      read().toggleReaction(conversationId, id, emoji, remove),
    onMultiSelect: (id: string) => {
      const message = list.get(id);
      setSelecting(true);
      setSelectedIds(message && isSelectable(message) ? [id] : []);
    },
    onToggleSelect: (id: string) => {
      const message = list.get(id);
      if (!message || !isSelectable(message)) return;
      if (selectedIds.includes(id)) setSelectedIds(selectedIds.filter((other) => other !== id));
      else if (selectedIds.length >= MAX_SELECTED) showNotice('最多选择 100 条消息', false);
      else setSelectedIds([...selectedIds, id]);
    },
    onExitSelect: () => {
      setSelecting(false);
      setSelectedIds([]);
    },
    onMergeForward: () => {
      if (selectedIds.length >= 2 && !holdsRecord) {
        forwarding.open({ kind: 'merge', convId: conversationId, messageIds: inTimelineOrder(selectedIds) });
      }
    },
    onForwardEach: () => {
      if (selectedIds.length >= 1) {
        forwarding.open({ kind: 'each', convId: conversationId, messageIds: inTimelineOrder(selectedIds) });
      }
    },
    onRecordError: (text: string) => showNotice(text, false),
    onVideoError: (text: string) => showNotice(text, false),
    onStickerError: (text: string) => showNotice(text, false),
  });

  // A forward may be delivered after its dialog was closed or another chat was opened; one
  // delivered before this window was mounted is not news to it.
  const handledDelivery = useRef(forwarding.delivered?.nonce);
  const { delivered } = forwarding;
  useEffect(() => {
    if (!delivered || delivered.nonce === handledDelivery.current) return;
    handledDelivery.current = delivered.nonce;
    if (delivered.source.kind !== 'single' && delivered.source.convId === conversationId) {
      setSelecting(false);
      setSelectedIds([]);
    }
    showNotice('已转发', true);
  }, [delivered, conversationId, showNotice]);

  const mentionMembers = useMemo(
    () => (viewConversation ? mentionMembersOf(viewConversation, members, meId, getUser) : []),
    [viewConversation, members, meId, getUser],
  );

  if (!conversation || !chat) return null;

  return (
    <ChatWindowView
      chat={chat}
      peer={conversation.peer ?? null}
      messages={timeline}
      meId={meId}
      sendBlocked={picked.sendBlocked}
      inputMuted={isInputMuted(conversation, meId, members)}
      inputSelfMuted={remainingMute > 0}
      settingsBadge={picked.settingsBadge}
      hasMore={picked.hasMore}
      hasMoreAfter={picked.hasMoreAfter}
      pinBanner={pinBannerOf(pins, getUser)}
      peerTyping={isPeerTyping(conversation, picked.typing)}
      jumpSignal={picked.jump}
      notice={notice}
      selecting={selecting}
      selectedIds={selectedIds}
      mergeDisabledReason={holdsRecord ? '聊天记录不可再合并转发，请逐条转发' : null}
      draft={composer.draft}
      replyTo={composer.replyTo}
      mentionMembers={mentionMembers}
      {...composer.actions}
      {...actions}
    />
  );
}

/** Redrawn by the store's changes and its composer inputs, never by other redraws of its parent. */
export const ChatWindow = memo(ChatWindowConnected);
