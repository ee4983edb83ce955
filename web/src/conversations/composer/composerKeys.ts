// What a key pressed in the text area does, in the order the composer checks it.

export interface ComposerKey {
  key: string;
  shiftKey: boolean;
  /** An input method is composing: its keys belong to the composition. */
  composing: boolean;
}

export interface ComposerKeyContext {
  mentionListShown: boolean;
  replying: boolean;
}

export type ComposerKeyAction =
  | 'mention-down'
  | 'mention-up'
  | 'mention-pick'
  | 'mention-close'
  | 'cancel-reply'
  | 'send'
  | null;

export function composerKeyAction(
  { key, shiftKey, composing }: ComposerKey,
  { mentionListShown, replying }: ComposerKeyContext,
): ComposerKeyAction {
  if (mentionListShown && !composing) {
    if (key === 'ArrowDown') return 'mention-down';
    if (key === 'ArrowUp') return 'mention-up';
    if (key === 'Enter') return 'mention-pick';
    if (key === 'Escape') return 'mention-close';
  }
  if (key === 'Escape' && replying && !composing) return 'cancel-reply';
  if (key === 'Enter' && !shiftKey && !composing) return 'send';
  return null;
}

/** The next active row of the mention list, stopping at either end. */
export function movedMentionIndex(index: number, count: number, step: 1 | -1): number {
  if (count <= 0) return 0;
  return Math.min(Math.max(index + step, 0), count - 1);
}
