// The chat window of one conversation, wired to the chat store: the messenger page mounts it
// with the open conversation's id while that conversation exists.

import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ApiError, apiAddSticker } from '../../messaging';
import { MessageList, useChatStore } from '../../messaging/store';
import { dayDividers } from '../../theme/format';
import type { ChatWindowComposer } from '../composer/types';
import { saveToFavorites } from '../favorites';
import type { ChatForwarding } from '../forwarding';
import { createMessageViewBuilder } from '../message/messageView';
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

function ChatWindowConnected({ conversationId, composer, forwarding }: ChatWindowProps) {
  const store = useChatStore();
  const conversation = store.conversations.find((entry) => entry.id === conversationId);
  const list = store.messages.get(conversationId) ?? MessageList.EMPTY;
  const { getUser, meId } = store;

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

  const buildViews = useMemo(createMessageViewBuilder, []);
  const views = useMemo(() => {
    if (!conversation || !viewChat) return [];
    const messages = list.toArray();
    return buildViews(messages, { conversation, chat: viewChat, meId, getUser, dividers: dayDividers(messages) });
  }, [buildViews, list, conversation, viewChat, meId, getUser]);

  const remainingMute = conversation ? selfMuteRemainingMs(conversation, Date.now()) : 0;
  useEffect(() => {
    if (remainingMute <= 0) return;
    const timer = window.setTimeout(() => setMuteCheck((count) => count + 1), Math.min(remainingMute + 1000, MAX_TIMER_MS));
    return () => window.clearTimeout(timer);
  }, [remainingMute, muteCheck]);

  // A refresh of the lists forgets pins and members; the open group then asks again.
  const isGroup = conversation?.type === 'group';
  const pinsMissing = isGroup && store.pins[conversationId] === undefined;
  const membersMissing = isGroup && store.members[conversationId] === undefined;
  const { loadPins, loadMembers } = store;
  useEffect(() => {
    if (pinsMissing) loadPins(conversationId).catch(() => undefined);
  }, [conversationId, pinsMissing, loadPins]);
  useEffect(() => {
    if (membersMissing) loadMembers(conversationId).catch(() => undefined);
  }, [conversationId, membersMissing, loadMembers]);

  useEffect(
    () =>
      store.onSendError((convId, error) => {
        if (convId !== conversationId) return;
        if (error instanceof ApiError && error.status > 0 && error.status !== 401) showNotice(error.message, false);
      }),
    [store, conversationId, showNotice],
  );

  useEffect(() => {
    setSelectedIds((ids) => {
      const kept = ids.filter((id) => {
        const message = list.get(id);
        return message !== undefined && isSelectable(message);
      });
      return kept.length === ids.length ? ids : kept;
    });
  }, [list]);

  const inTimelineOrder = (ids: readonly string[]) => {
    const chosen = new Set(ids);
    return list.toArray().filter((message) => chosen.has(message.id)).map((message) => message.id);
  };

  const holdsRecord = selectedIds.some((id) => list.get(id)?.type === 'record');
  const actions = useStableActions({
    onLoadOlder: () => store.loadOlder(conversationId),
    onLoadNewer: () => store.loadNewer(conversationId),
    onBackToLatest: () => {
      store.resetToLatest(conversationId).catch(() => showNotice('回到最新失败，请稍后重试', false));
    },
    onJumpDone: () => store.clearPendingJump(),
    onJumpToMessage: (messageId: string, seq: number) => {
      store
        .jumpToMessage(conversationId, seq, messageId)
        .catch((error: unknown) => showNotice(failureText(error, '未能定位到该消息'), false));
    },
    onRetry: (id: string) => store.retryMessage(conversationId, id),
    onTogglePin: (id: string, pinnedNow: boolean) => {
      const toggle = pinnedNow ? store.unpinMessage : store.pinMessage;
      toggle(conversationId, id).catch(() => undefined);
    },
    onRecall: (id: string) => {
      store.recallMessage(conversationId, id).catch((error: unknown) => showNotice(failureText(error, '撤回失败，请稍后重试'), false));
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
      store.toggleReaction(conversationId, id, emoji, remove),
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

  const members = store.members[conversationId];
  const mentionMembers = useMemo(
    () => (conversation ? mentionMembersOf(conversation, members, meId, getUser) : []),
    [conversation, members, meId, getUser],
  );

  if (!conversation || !chat) return null;
  const typing = store.typing[conversationId];
  const jump = store.pendingJump?.convId === conversationId ? store.pendingJump : null;

  return (
    <ChatWindowView
      chat={chat}
      peer={conversation.peer ?? null}
      messages={views}
      meId={meId}
      sendBlocked={isSendBlocked(conversation, store.friends)}
      inputMuted={isInputMuted(conversation, meId, store.members[conversationId])}
      inputSelfMuted={remainingMute > 0}
      settingsBadge={store.joinReqBadge[conversationId] ?? 0}
      hasMore={store.hasMore[conversationId] ?? false}
      hasMoreAfter={store.hasMoreAfter[conversationId] ?? false}
      pinBanner={pinBannerOf(store.pins[conversationId], getUser)}
      peerTyping={isPeerTyping(conversation, typing)}
      jumpSignal={jump}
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
