// Where an "@" before the caret opens the member list, which members match, and how a pick
// or an inserted piece of text rewrites the draft.

import { MENTION_QUERY_MAX } from './limits';
import type { MentionMember } from './types';

export interface MentionTrigger {
  /** Index of the "@" in the text. */
  anchor: number;
  /** The text between the "@" and the caret. */
  query: string;
}

const WHITESPACE = /\s/;

export function findMentionTrigger(text: string, caret: number): MentionTrigger | null {
  const anchor = text.lastIndexOf('@', caret - 1);
  if (anchor === -1 || caret <= 0) return null;
  // After a letter the "@" belongs to something else, such as an e-mail address.
  if (anchor > 0 && !WHITESPACE.test(text.charAt(anchor - 1))) return null;
  const query = text.slice(anchor + 1, caret);
  if (query.length > MENTION_QUERY_MAX || WHITESPACE.test(query)) return null;
  return { anchor, query };
}

export function matchingMembers(members: readonly MentionMember[], query: string): MentionMember[] {
  const needle = query.toLowerCase();
  return members.filter((member) => member.name.toLowerCase().includes(needle));
}

export interface TextEdit {
  text: string;
  /** Where the caret goes after the edit. */
  caret: number;
}

/** Puts `insert` in place of the text from `start` to `end`. */
export function replaceRange(text: string, start: number, end: number, insert: string): TextEdit {
  return { text: text.slice(0, start) + insert + text.slice(end), caret: start + insert.length };
}

/** The "@" and what was typed after it, up to the caret, become "@name ". */
export function applyMentionPick(text: string, anchor: number, caret: number, name: string): TextEdit {
  return replaceRange(text, anchor, Math.max(caret, anchor + 1), `@${name} `);
}
