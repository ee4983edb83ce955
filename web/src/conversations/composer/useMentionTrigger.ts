// The open "@" trigger of the text area and the active row of its member list.

import { useState } from 'react';
import { findMentionTrigger, matchingMembers, type MentionTrigger } from './mentionTrigger';
import type { MentionMember } from './types';

export interface MentionState {
  trigger: MentionTrigger | null;
  matches: MentionMember[];
  activeIndex: number;
  setActiveIndex: (index: number) => void;
  /** Opens, moves or closes the trigger; the active row returns to the first when it moves. */
  setTrigger: (next: MentionTrigger | null) => void;
  /** Works the trigger out again for the text and a caret (null: a selection, which closes it). */
  followCaret: (text: string, caret: number | null) => void;
}

function sameTrigger(a: MentionTrigger | null, b: MentionTrigger | null): boolean {
  return a === b || (a !== null && b !== null && a.anchor === b.anchor && a.query === b.query);
}

export function useMentionTrigger(members: readonly MentionMember[]): MentionState {
  const [trigger, setTriggerState] = useState<MentionTrigger | null>(null);
  const [activeIndex, setActiveIndex] = useState(0);
  const enabled = members.length > 0;

  const setTrigger = (next: MentionTrigger | null) => {
    if (sameTrigger(trigger, next)) return;
    setTriggerState(next);
    setActiveIndex(0);
  };

  const followCaret = (text: string, caret: number | null) => {
    setTrigger(enabled && caret !== null ? findMentionTrigger(text, caret) : null);
  };

  const matches = enabled && trigger ? matchingMembers(members, trigger.query) : [];
  return { trigger: enabled ? trigger : null, matches, activeIndex, setActiveIndex, setTrigger, followCaret };
}
