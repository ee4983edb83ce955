import clsx from 'clsx';
import { SendHorizontal } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState, type ClipboardEvent, type KeyboardEvent } from 'react';
import type { Sticker } from '../../messaging/api';
import type { VideoMeta } from '../../messaging/store';
import { usePresence } from '../../kit';
import { useLatest } from '../../kit/useLatest';
import { popIn, popOut } from '../../theme/motion';
import { ComposerTools } from './ComposerTools';
import { composerKeyAction, movedMentionIndex } from './composerKeys';
import { EmojiStickerPanel } from './EmojiStickerPanel';
import { MentionList } from './MentionList';
import { applyMentionPick, replaceRange, type TextEdit } from './mentionTrigger';
import { probeVideo } from './probeVideo';
import { RecordBar } from './RecordBar';
import { ReplyBar } from './ReplyBar';
import type { MentionChoice, MentionMember, ReplyTarget } from './types';
import { useMentionTrigger } from './useMentionTrigger';
import { useVoiceRecorder } from './useVoiceRecorder';
import { VIDEO_TOO_LARGE_TEXT, videoTooLarge } from './videoRules';

export interface MessageComposerProps {
  convId: string;
  /** The page's draft of this conversation. */
  value: string;
  onChange: (text: string) => void;
  /** The trimmed, non-empty text. */
  onSend: (text: string) => void;
  onSendImage: (file: File) => void;
  onSendFile: (file: File) => void;
  /** Voice recording is offered only with it. */
  onSendVoice?: (file: File, seconds: number) => void;
  onRecordError?: (text: string) => void;
  /** Video is offered only with it. */
  onSendVideo?: (file: File, meta: VideoMeta) => void;
  onVideoError?: (text: string) => void;
  onPickCard?: () => void;
  /** The sticker tab is offered only with it. */
  onSendSticker?: (sticker: Sticker) => void;
  onStickerError?: (text: string) => void;
  replyTo?: ReplyTarget | null;
  onCancelReply?: () => void;
  /** The mention features exist only when it is not empty. */
  mentionMembers?: readonly MentionMember[];
  onPickMention?: (member: MentionChoice) => void;
}

const TEXTAREA_MIN_PX = 64;
const TEXTAREA_MAX_PX = 160;
const NO_MEMBERS: readonly MentionMember[] = [];

function isComposing(event: KeyboardEvent<HTMLTextAreaElement>): boolean {
  // 229: the key went to an input method (some platforms leave isComposing unset on Enter).
  return event.nativeEvent.isComposing || event.keyCode === 229;
}

export function MessageComposer(props: MessageComposerProps) {
  const { convId, value, replyTo, onSendVoice, onSendVideo, onSendSticker } = props;
  const members = props.mentionMembers ?? NO_MEMBERS;
  const textareaRef = useRef<HTMLTextAreaElement>(null);
  const emojiButtonRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const latest = useLatest(props);
  const mention = useMentionTrigger(members);

  // Typing redraws the composer at once; the page's draft follows through onChange, and a
  // draft the page replaces (a switch of conversation, a cleared draft) replaces the text here.
  const [text, setText] = useState(value);
  const [shown, setShown] = useState({ convId, value });
  if (shown.convId !== convId || shown.value !== value) {
    setShown({ convId, value });
    if (value !== text) setText(value);
    if (value !== text || shown.convId !== convId) mention.setTrigger(null);
  }

  const [emojiOpen, setEmojiOpen] = useState(false);
  const emojiPresent = usePresence(emojiOpen, (done) => {
    if (panelRef.current) popOut(panelRef.current, done);
    else done();
  });
  useLayoutEffect(() => {
    if (emojiOpen && panelRef.current) popIn(panelRef.current);
  }, [emojiOpen]);

  const recorder = useVoiceRecorder({ convId, onSendVoice, onRecordError: props.onRecordError });

  const convRef = useLatest(convId);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useLayoutEffect(() => {
    const area = textareaRef.current;
    if (!area) return;
    area.style.height = 'auto';
    area.style.height = `${Math.min(Math.max(area.scrollHeight, TEXTAREA_MIN_PX), TEXTAREA_MAX_PX)}px`;
  }, [text, recorder.recording]);

  const commitText = (next: string) => {
    setText(next);
    latest.current.onChange(next);
  };

  const focusAt = (caret: number) => {
    requestAnimationFrame(() => {
      const area = textareaRef.current;
      if (!area) return;
      area.focus();
      area.setSelectionRange(caret, caret);
    });
  };

  const applyEdit = (edit: TextEdit) => {
    commitText(edit.text);
    focusAt(edit.caret);
  };

  // Choosing a message to answer asks for typing: the keyboard goes to the end of the text.
  const replyId = replyTo?.id ?? null;
  useEffect(() => {
    if (replyId !== null) focusAt(textareaRef.current?.value.length ?? 0);
  }, [replyId]);

  // The text takes the keyboard back from a closed panel, unless a press outside gave it to another control.
  const closeEmoji = () => {
    setEmojiOpen(false);
    requestAnimationFrame(() => {
      const active = document.activeElement;
      const left = active === null || active === document.body || active === emojiButtonRef.current;
      if (left || panelRef.current?.contains(active)) textareaRef.current?.focus();
    });
  };

  const selection = () => {
    const area = textareaRef.current;
    return { start: area?.selectionStart ?? text.length, end: area?.selectionEnd ?? text.length };
  };

  const pickMember = (member: MentionMember) => {
    const trigger = mention.trigger;
    if (!trigger) return;
    applyEdit(applyMentionPick(text, trigger.anchor, selection().start, member.name));
    latest.current.onPickMention?.({ id: member.id, name: member.name });
    mention.setTrigger(null);
  };

  const startMention = () => {
    const { start, end } = selection();
    applyEdit(replaceRange(text, start, end, '@'));
    mention.setTrigger({ anchor: start, query: '' });
  };

  const send = () => {
    const trimmed = text.trim();
    if (trimmed === '') return;
    // The page clears the draft once it has taken the text; a refused send keeps it.
    latest.current.onSend(trimmed);
    mention.setTrigger(null);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const action = composerKeyAction(
      { key: event.key, shiftKey: event.shiftKey, composing: isComposing(event) },
      { mentionListShown: mention.matches.length > 0, replying: replyTo != null },
    );
    if (action === null) return;
    event.preventDefault();
    switch (action) {
      case 'mention-down':
      case 'mention-up':
        mention.setActiveIndex(
          movedMentionIndex(mention.activeIndex, mention.matches.length, action === 'mention-down' ? 1 : -1),
        );
        return;
      case 'mention-pick': {
        const member = mention.matches[mention.activeIndex] ?? mention.matches[0];
        if (member) pickMember(member);
        return;
      }
      case 'mention-close':
        // Outer layers (an open dialog, the emoji panel) stay open.
        event.stopPropagation();
        mention.setTrigger(null);
        return;
      case 'cancel-reply':
        event.stopPropagation();
        latest.current.onCancelReply?.();
        return;
      case 'send':
        send();
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    for (const item of Array.from(event.clipboardData?.items ?? [])) {
      if (item.kind !== 'file' || !item.type.startsWith('image/')) continue;
      const file = item.getAsFile();
      if (!file) continue;
      event.preventDefault();
      latest.current.onSendImage(file);
      return;
    }
  };

  const pickVideo = (file: File) => {
    if (videoTooLarge(file.size)) {
      latest.current.onVideoError?.(VIDEO_TOO_LARGE_TEXT);
      return;
    }
    const startedConv = convId;
    void probeVideo(file).then((result) => {
      if (!alive.current || convRef.current !== startedConv) return;
      if (result.ok) latest.current.onSendVideo?.(file, result.meta);
      else latest.current.onVideoError?.(result.message);
    });
  };

  const pickSticker = (sticker: Sticker) => {
    closeEmoji();
    latest.current.onSendSticker?.(sticker);
  };

  const insertEmoji = (emoji: string) => {
    const { start, end } = selection();
    applyEdit(replaceRange(text, start, end, emoji));
  };

  const ready = text.trim() !== '';
  const mentionsOn = members.length > 0;

  return (
    <div className="msg-input">
      {replyTo && <ReplyBar replyTo={replyTo} onCancel={() => latest.current.onCancelReply?.()} />}
      {mention.matches.length > 0 && (
        <MentionList
          members={mention.matches}
          activeIndex={mention.activeIndex}
          onHover={mention.setActiveIndex}
          onPick={pickMember}
        />
      )}
      {recorder.recording ? (
        <RecordBar
          elapsedSec={recorder.elapsedSec}
          onCancel={() => recorder.stop('cancel')}
          onSend={() => recorder.stop('send')}
        />
      ) : (
        <>
          <ComposerTools
            emojiOpen={emojiOpen}
            emojiButtonRef={emojiButtonRef}
            onToggleEmoji={() => (emojiOpen ? closeEmoji() : setEmojiOpen(true))}
            emojiPanel={
              emojiPresent && (
                <EmojiStickerPanel
                  ref={panelRef}
                  anchorRef={emojiButtonRef}
                  onPick={insertEmoji}
                  onPickSticker={onSendSticker ? pickSticker : undefined}
                  onStickerError={props.onStickerError}
                  onClose={closeEmoji}
                />
              )
            }
            onMention={mentionsOn ? startMention : undefined}
            onPickImage={(file) => latest.current.onSendImage(file)}
            onPickFile={(file) => latest.current.onSendFile(file)}
            onRecord={onSendVoice ? recorder.start : undefined}
            onPickVideo={onSendVideo ? pickVideo : undefined}
            onPickCard={props.onPickCard ? () => latest.current.onPickCard?.() : undefined}
          />
          <textarea
            ref={textareaRef}
            className="kit-textarea msg-input-textarea"
            value={text}
            onChange={(event) => {
              commitText(event.target.value);
              mention.followCaret(event.target.value, event.target.selectionStart);
            }}
            onSelect={(event) => {
              const area = event.currentTarget;
              mention.followCaret(area.value, area.selectionStart === area.selectionEnd ? area.selectionStart : null);
            }}
            onBlur={() => mention.setTrigger(null)}
            onKeyDown={onKeyDown}
            onPaste={onPaste}
          />
          <div className="msg-input-foot">
            <span className="msg-input-hint">Enter 发送，Shift + Enter 换行</span>
            <button
              type="button"
              className={clsx('msg-send', ready && 'ready')}
              title="发送"
              aria-label="发送"
              disabled={!ready}
              onClick={send}
            >
              <SendHorizontal size={16} />
            </button>
          </div>
        </>
      )}
    </div>
  );
}
