import { lastAccountAutoLogin } from './savedAccounts';
import { hasSessionFlag } from './sessionFlag';
import { readToken } from './token';

/**
 * The guess, before the account server answers, that this window will be signed in: a token
 * is at hand and either the most recent account signs in automatically or this window was
 * signed in before a reload.
 */
export function shouldResumeSession(): boolean {
  return readToken() !== null && (lastAccountAutoLogin() || hasSessionFlag());
}
