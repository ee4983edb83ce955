// The open conversation: header, strips, the timeline with its history links and pills, and
// the bottom area. Everything it shows and does comes through its properties.

import { ArrowDown, ChevronRight, MessageSquare, Pin } from 'lucide-react';
import clsx from 'clsx';
import { gsap } from 'gsap';
import { useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { User } from '../../messaging';
import { MOTION_DURATIONS, MOTION_EASES, runMotion } from '../../theme/motion';
import type { MessageRowActions } from '../message/MessageRow';
import type { ChatEntity } from '../message/messageView';
import { ChatHeader } from './ChatHeader';
import { ChatComposer, type ChatComposerInputs } from './ChatComposer';
import { UserProfileDialog } from '../../account/profile/UserProfileDialog';
import { ChatSidePanel, type ChatPanel } from './ChatSidePanel';
import { CallContext, type StartCall } from '../../calls';
import type { TimelineList } from './timelineList';
import { TimelineRows } from './TimelineRows';
import { useTimeline } from './useTimeline';
import { bottomArea, mergeRefusal, pillsShown, pinBannerCountText } from './windowRules';

export interface PinBanner {
  text: string;
  count: number;
}

export interface ChatNotice {
  text: string;
  ok: boolean;
}

export interface ChatWindowViewProps extends Omit<MessageRowActions, 'onQuoteClick'>, ChatComposerInputs {
  chat: ChatEntity & { memberCount?: number };
  peer?: User | null;
  messages: TimelineList;
  meId: string | null;
  sendBlocked: boolean;
  inputMuted: boolean;
  inputSelfMuted: boolean;
  settingsBadge: number;
  hasMore: boolean;
  onLoadOlder: () => void;
  hasMoreAfter: boolean;
  onLoadNewer: () => void;
  onBackToLatest: () => void;
  pinBanner: PinBanner | null;
  peerTyping: boolean;
  jumpSignal: { nonce: number; messageId: string } | null;
  onJumpDone: () => void;
  onJumpToMessage: (messageId: string, seq: number) => void;
  notice: ChatNotice | null;
  selecting: boolean;
  selectedIds: readonly string[];
  onToggleSelect: (id: string) => void;
  onExitSelect: () => void;
  onMergeForward: () => void;
  onForwardEach: () => void;
  mergeDisabledReason?: string | null;
  startCall?: StartCall;
}

function rise(target: Element, from: gsap.TweenVars): void {
  runMotion(target, () => {
    gsap.fromTo(target, from, {
      opacity: 1,
      y: 0,
      scale: 1,
      duration: MOTION_DURATIONS.s,
      ease: MOTION_EASES.out,
      clearProps: 'transform',
    });
  });
}

export function ChatWindowView(props: ChatWindowViewProps) {
  const { chat, messages, meId, selecting, notice } = props;
  // Calls exist only under the call provider; without it the chat offers none.
  const calls = useContext(CallContext);
  const startCall = props.startCall ?? calls?.startCall;
  const [openPanel, setOpenPanel] = useState<ChatPanel | null>(null);
  const [profileUserId, setProfileUserId] = useState<string | null>(null);
  const timeline = useTimeline({
    convId: chat.id,
    messages,
    meId,
    hasMoreAfter: props.hasMoreAfter,
    jumpSignal: props.jumpSignal,
    onJumpDone: props.onJumpDone,
    onLoadNewer: props.onLoadNewer,
  });
  const newPillRef = useRef<HTMLButtonElement>(null);
  const pinBarRef = useRef<HTMLButtonElement>(null);

  const [panelsOf, setPanelsOf] = useState(chat.id);
  if (panelsOf !== chat.id) {
    setPanelsOf(chat.id);
    setOpenPanel(null);
  }

  // Rows get a chat object that changes only with what they show of the chat.
  const { id, type, name, avatarColor, avatarEmoji, peerId } = chat;
  const rowChat = useMemo<ChatEntity>(
    () => ({ id, type, name, avatarColor, avatarEmoji, peerId }),
    [id, type, name, avatarColor, avatarEmoji, peerId],
  );
  const isGroup = chat.type === 'group';
  // Only the drawn rows are in the page; the history links stand at the ends of the loaded list.
  const { drawn } = timeline;
  const count = messages.ids.length;
  const pills = pillsShown({ hasMoreAfter: props.hasMoreAfter, newBelow: timeline.newBelow, hasNotice: !!notice });
  const bottom = bottomArea(props);
  const mergeReason = mergeRefusal(props.mergeDisabledReason, props.selectedIds.length);
  const pinBanner = isGroup ? props.pinBanner : null;

  useLayoutEffect(() => {
    if (pills.newMessages && newPillRef.current) rise(newPillRef.current, { opacity: 0, scale: 0.96, y: 6 });
  }, [pills.newMessages]);
  // The banner is a new object on every render of the window; only what it shows replays the slide.
  const pinText = pinBanner?.text;
  const pinCount = pinBanner?.count;
  useLayoutEffect(() => {
    if (pinBarRef.current) rise(pinBarRef.current, { opacity: 0, y: -6 });
  }, [pinText, pinCount, chat.id]);
  useEffect(() => () => setProfileUserId(null), [chat.id]);

  const togglePanel = (panel: ChatPanel) => setOpenPanel((open) => (open === panel ? null : panel));
  // One object while the handlers stay, so the rows are not walked again for a redraw of the
  // header, the composer or a pill.
  const { onRetry, onTogglePin, onRecall, onReply, onForward, onFavorite, onMultiSelect, onToggleReaction, onAddSticker } =
    props;
  const onQuoteClick = timeline.scrollTo;
  const rowActions = useMemo<MessageRowActions>(
    () => ({
      onRetry,
      onTogglePin,
      onRecall,
      onReply,
      onForward,
      onFavorite,
      onMultiSelect,
      onToggleReaction,
      onAddSticker,
      onQuoteClick,
    }),
    [onRetry, onTogglePin, onRecall, onReply, onForward, onFavorite, onMultiSelect, onToggleReaction, onAddSticker, onQuoteClick],
  );

  return (
    <div className="msg-window-wrap">
      <section className="msg-window">
        <ChatHeader
          chat={chat}
          peer={props.peer}
          peerTyping={props.peerTyping}
          sendBlocked={props.sendBlocked}
          settingsBadge={props.settingsBadge}
          openPanel={openPanel}
          onTogglePanel={togglePanel}
          onOpenPanel={setOpenPanel}
          onOpenProfile={setProfileUserId}
          startCall={startCall}
        />
        {selecting && (
          <div className="msg-select-head">
            <span className="msg-select-count">{`已选 ${props.selectedIds.length} 条`}</span>
            <button type="button" className="btn-plain" onClick={props.onExitSelect}>
              取消
            </button>
          </div>
        )}
        {pinBanner && (
          <button ref={pinBarRef} type="button" className="msg-pin-bar" onClick={() => setOpenPanel('pinned')}>
            <Pin size={14} />
            <span className="msg-pin-bar-text">{pinBanner.text}</span>
            {pinBannerCountText(pinBanner.count) !== '' && (
              <span className="msg-pin-bar-count">{pinBannerCountText(pinBanner.count)}</span>
            )}
            <ChevronRight className="msg-pin-bar-arrow" size={14} />
          </button>
        )}
        <div ref={timeline.scrollRef} className="msg-scroll" onScroll={timeline.onScroll}>
          {count === 0 ? (
            <div className="msg-empty">
              <MessageSquare size={40} />
              <span>暂无消息</span>
            </div>
          ) : (
            <>
              {props.hasMore && drawn.start === 0 && (
                <button type="button" className="kit-link-btn msg-load-older" onClick={props.onLoadOlder}>
                  查看更早消息
                </button>
              )}
              <TimelineRows
                messages={timeline.views}
                chat={rowChat}
                meId={meId}
                startCall={startCall}
                selectedIds={selecting ? props.selectedIds : null}
                onToggleSelect={props.onToggleSelect}
                actions={rowActions}
              />
              {props.hasMoreAfter && drawn.end === count && (
                <button type="button" className="kit-link-btn msg-load-older" onClick={props.onLoadNewer}>
                  查看更新的消息
                </button>
              )}
            </>
          )}
        </div>
        {pills.backToLatest && (
          <button type="button" className="msg-new-pill" onClick={props.onBackToLatest}>
            <ArrowDown size={14} />
            回到最新
          </button>
        )}
        {pills.newMessages && (
          <button ref={newPillRef} type="button" className="msg-new-pill" onClick={timeline.goToBottom}>
            <ArrowDown size={14} />
            新消息
          </button>
        )}
        {notice && <div className={clsx('msg-notice-pill', notice.ok && 'ok')}>{notice.text}</div>}
        {bottom === 'selection' ? (
          <div className="msg-select-foot">
            <button
              type="button"
              className="btn-primary"
              disabled={mergeReason !== null}
              title={mergeReason ?? undefined}
              onClick={props.onMergeForward}
            >
              合并转发
            </button>
            <button
              type="button"
              className="btn-plain"
              disabled={props.selectedIds.length === 0}
              onClick={props.onForwardEach}
            >
              逐条转发
            </button>
          </div>
        ) : bottom === 'composer' ? (
          <ChatComposer convId={chat.id} inputs={props} />
        ) : (
          <div className="msg-input-blocked">{bottom.notice}</div>
        )}
      </section>
      {openPanel && <ChatSidePanel panel={openPanel} conversationId={chat.id} conversationType={chat.type} onClose={() => setOpenPanel(null)} onJumpToMessage={props.onJumpToMessage} />}
      <UserProfileDialog userId={profileUserId} onClose={() => setProfileUserId(null)} />
    </div>
  );
}
