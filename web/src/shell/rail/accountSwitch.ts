import type { ListedAccount, SavedAccount } from '../../account/savedAccounts';
import type { UserView } from '../../messaging/store';
import { avatarColorFor } from '../../theme/format';

// Switching to another saved account from the account menu.

export const TWO_STEP_SWITCH_MESSAGE = '该账号已开启两步验证,请退出登录后在登录页完成验证';
export const SWITCH_FALLBACK_MESSAGE = '切换失败,请重试';

export interface SignedInIdentity {
  /** The account server's user id. */
  accountUserId?: string | null;
  /** The messaging server's id of me; the account user may be unknown while its server is unreachable. */
  meId?: string | null;
  username?: string | null;
  email?: string | null;
}

const same = (a: string, b: string | null | undefined) => b != null && b !== '' && a.toLowerCase() === b.toLowerCase();

/**
 * The saved accounts one can switch to: those with a remembered password that are not the
 * signed-in account, whether it is known by either id or, for entries saved without an id,
 * by the identifier it signed in with.
 */
export function switchableAccounts(accounts: readonly ListedAccount[], me: SignedInIdentity): ListedAccount[] {
  const ids = [me.accountUserId, me.meId].filter((id): id is string => typeof id === 'string' && id !== '');
  return accounts.filter((account) => {
    if (account.password === undefined || account.password === '') return false;
    if (account.userId !== '' && ids.includes(account.userId)) return false;
    const identifier = account.identifier.trim();
    return !(same(identifier, me.username) || same(identifier, me.email));
  });
}

/**
 * A row's avatar colour, the one the rest of the page gives that user: the colour of the user's
 * record when the page knows the user, else the colour of the user id, else of the identifier.
 */
export function switchRowColor(account: Pick<SavedAccount, 'userId' | 'identifier'>, user: UserView | null): string {
  if (user !== null && user.realName !== undefined && user.avatarColor !== '') return user.avatarColor;
  return avatarColorFor(account.userId || account.identifier);
}

export type SwitchOutcome = { ok: true } | { ok: false; message: string };

export interface SwitchDeps {
  signIn(
    identifier: string,
    password: string,
    options: { remember: boolean; autoLogin: boolean; onValidated: () => Promise<void> },
  ): Promise<{ twoFactor: boolean }>;
  /** The session being left; ended on the account server before the new one takes over. */
  previousToken: string | null;
  requestSignOut(token: string): Promise<void>;
}

function messageOf(error: unknown): string {
  return error instanceof Error && error.message !== '' ? error.message : SWITCH_FALLBACK_MESSAGE;
}

export async function switchAccount(account: ListedAccount, deps: SwitchDeps): Promise<SwitchOutcome> {
  const password = account.password;
  if (password === undefined) return { ok: false, message: SWITCH_FALLBACK_MESSAGE };
  const { previousToken } = deps;
  try {
    const result = await deps.signIn(account.identifier, password, {
      remember: account.remember,
      autoLogin: account.autoLogin,
      // Left open, the old session would stay valid on the server after its token is dropped here.
      onValidated: async () => {
        if (previousToken !== null) await deps.requestSignOut(previousToken);
      },
    });
    return result.twoFactor ? { ok: false, message: TWO_STEP_SWITCH_MESSAGE } : { ok: true };
  } catch (error) {
    return { ok: false, message: messageOf(error) };
  }
}
