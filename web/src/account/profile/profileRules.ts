import { ApiError, type SendFriendRequestResponse, type UserRelation } from '../../messaging';

// The rules behind the profile dialogs: text limits, error texts and what the profile of
// another user offers.

/** Both limits count UTF-16 code units, as the inputs' own length does. */
export const NICKNAME_MAX = 30;
export const SIGNATURE_MAX = 30;

export const CARD_FRIEND_GREETING = '我在聊天中看到你的名片，想加你为好友';

export const SAVE_FALLBACK_TEXT = '保存失败，请稍后再试';
export const USER_NOT_FOUND_TEXT = '用户不存在';
export const LOAD_FALLBACK_TEXT = '加载失败，请稍后重试';

/** At most `max` code units; a pair cut in half loses its first half too. */
export function limitText(text: string, max: number): string {
  if (text.length <= max) return text;
  const cut = text.slice(0, max);
  const last = cut.charCodeAt(cut.length - 1);
  return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, -1) : cut;
}

/** Whether the text dialog's save may start. */
export function canSaveText(text: string, requireText: boolean, saving: boolean): boolean {
  return !saving && (!requireText || text.trim() !== '');
}

export function saveErrorText(error: unknown): string {
  return error instanceof Error && error.message !== '' ? error.message : SAVE_FALLBACK_TEXT;
}

/** A server error with status 404 means the user is gone; other server errors say why. */
export function profileLoadErrorText(error: unknown): string {
  if (error instanceof ApiError && error.status > 0) {
    if (error.status === 404) return USER_NOT_FOUND_TEXT;
    if (error.message !== '') return error.message;
  }
  return LOAD_FALLBACK_TEXT;
}

export type ProfileAction = 'message' | 'addFriend' | 'requested';

/** What the profile of a user in this relation offers; an unknown relation offers nothing. */
export function profileActionFor(relation: UserRelation | null | undefined): ProfileAction | null {
  switch (relation) {
    case 'friend':
      return 'message';
    case 'none':
    case 'incoming':
      return 'addFriend';
    case 'outgoing':
      return 'requested';
    default:
      return null;
  }
}

export function relationAfterRequest(reply: SendFriendRequestResponse): UserRelation {
  return reply.accepted === true ? 'friend' : 'outgoing';
}

/** "@" and the account name in its display form, else the account name; empty without one. */
export function handleOf(displayUsername: string | null | undefined, username: string | null | undefined): string {
  const name = displayUsername || username || '';
  return name === '' ? '' : `@${name}`;
}
