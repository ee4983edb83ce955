// The composer state the messenger keeps per conversation (in memory only): the draft, the
// message being answered and the mentions picked from the member list.

import type { Message } from '../../messaging';
import type { UserView } from '../../messaging/store';
import type { ReplyTarget } from '../composer/types';
import { mentionedMemberIds, type MentionPick } from '../message/mentions';

export const MAX_MENTIONS = 50;

export interface ComposerState {
  drafts: Readonly<Record<string, string>>;
  replies: Readonly<Record<string, ReplyTarget>>;
  picks: Readonly<Record<string, readonly MentionPick[]>>;
}

export const EMPTY_COMPOSER_STATE: ComposerState = { drafts: {}, replies: {}, picks: {} };

function without<T>(table: Readonly<Record<string, T>>, key: string): Readonly<Record<string, T>> {
  if (!(key in table)) return table;
  const { [key]: _dropped, ...rest } = table;
  return rest;
}

export function withDraft(state: ComposerState, convId: string, text: string): ComposerState {
  if ((state.drafts[convId] ?? '') === text) return state;
  return { ...state, drafts: text === '' ? without(state.drafts, convId) : { ...state.drafts, [convId]: text } };
}

/** A system or recalled message cannot be answered; absent messages neither. */
export function replyTargetOf(message: Message | undefined, getUser: (id: string) => UserView): ReplyTarget | null {
  if (!message || message.type === 'system' || message.recalled) return null;
  return { id: message.id, senderId: message.senderId, senderName: getUser(message.senderId).name, text: message.text };
}

export function withReply(state: ComposerState, convId: string, target: ReplyTarget | null): ComposerState {
  if (target === null) return { ...state, replies: without(state.replies, convId) };
  return { ...state, replies: { ...state.replies, [convId]: target } };
}

export function withPick(state: ComposerState, convId: string, pick: MentionPick): ComposerState {
  const picks = state.picks[convId] ?? [];
  if (picks.some((held) => held.id === pick.id && held.name === pick.name)) return state;
  return { ...state, picks: { ...state.picks, [convId]: [...picks, { id: pick.id, name: pick.name }] } };
}

/** After any send: the reply target and the picks go; the draft only when `clearDraft`. */
export function afterSend(state: ComposerState, convId: string, clearDraft: boolean): ComposerState {
  const next = { ...state, replies: without(state.replies, convId), picks: without(state.picks, convId) };
  return clearDraft ? { ...next, drafts: without(next.drafts, convId) } : next;
}

/** Ids of the picked members still written as "@name" in the text; groups only, at most 50. */
export function mentionsToSend(isGroup: boolean, text: string, picks: readonly MentionPick[] | undefined): string[] {
  if (!isGroup || !picks || picks.length === 0) return [];
  return mentionedMemberIds(text, picks).slice(0, MAX_MENTIONS);
}

/** Drops every reply target whose message is now recalled; the same state when none is. */
export function withoutRecalledReplies(
  state: ComposerState,
  isRecalled: (convId: string, messageId: string) => boolean,
): ComposerState {
  let replies = state.replies;
  for (const [convId, target] of Object.entries(state.replies)) {
    if (isRecalled(convId, target.id)) replies = without(replies, convId);
  }
  return replies === state.replies ? state : { ...state, replies };
}
