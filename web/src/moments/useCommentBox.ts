// The comment box of one card: open or closed, the comment answered, the typed text and its send.

import { useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import type { MomentComment } from '../messaging';
import { COMMENT_FAILED, errorText } from './feedRules';
import { revealCommentBox } from './momentsMotion';

export type AddComment = (postId: string, text: string, replyToId: string | null) => Promise<void>;

export interface CommentBox {
  open: boolean;
  replyTarget: MomentComment | null;
  typed: string;
  sending: boolean;
  error: string | null;
  inputRef: RefObject<HTMLInputElement | null>;
  rowRef: RefObject<HTMLDivElement | null>;
  toggle(): void;
  replyTo(comment: MomentComment): void;
  setTyped(text: string): void;
  send(): void;
  onKeyDown(event: KeyboardEvent<HTMLInputElement>): void;
}

export function useCommentBox(postId: string, onAddComment: AddComment): CommentBox {
  const [open, setOpen] = useState(false);
  const [replyTarget, setReplyTarget] = useState<MomentComment | null>(null);
  const [typed, setTyped] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const rowRef = useRef<HTMLDivElement>(null);
  const sendingRef = useRef(false);
  const wasOpen = useRef(false);

  useLayoutEffect(() => {
    if (open && !wasOpen.current && rowRef.current) revealCommentBox(rowRef.current);
    wasOpen.current = open;
  }, [open]);

  const openWith = useCallback((target: MomentComment | null) => {
    setReplyTarget(target);
    setOpen(true);
    setError(null);
    requestAnimationFrame(() => inputRef.current?.focus());
  }, []);

  const toggle = useCallback(() => {
    if (open) setOpen(false);
    else openWith(null);
  }, [open, openWith]);

  const send = useCallback(() => {
    const text = typed.trim();
    if (text === '' || sendingRef.current) return;
    sendingRef.current = true;
    setSending(true);
    setError(null);
    onAddComment(postId, text, replyTarget?.id ?? null)
      .then(() => {
        setTyped('');
        setReplyTarget(null);
        setOpen(false);
      })
      .catch((failure: unknown) => setError(errorText(failure, COMMENT_FAILED)))
      .finally(() => {
        sendingRef.current = false;
        setSending(false);
      });
  }, [typed, postId, replyTarget, onAddComment]);

  const onKeyDown = useCallback(
    (event: KeyboardEvent<HTMLInputElement>) => {
      if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
        event.preventDefault();
        send();
      } else if (event.key === 'Escape') {
        event.preventDefault();
        if (replyTarget !== null) setReplyTarget(null);
        else setOpen(false);
      }
    },
    [send, replyTarget],
  );

  return { open, replyTarget, typed, sending, error, inputRef, rowRef, toggle, replyTo: openWith, setTyped, send, onKeyDown };
}
