import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { requestSignOut } from '../../account/accountClient';
import { useAuth } from '../../account/AuthProvider';
import { listSavedAccounts, removeSavedAccount, type ListedAccount } from '../../account/savedAccounts';
import { switchableAccounts, switchAccount, type SignedInIdentity } from './accountSwitch';

export interface AccountSwitch {
  accounts: ListedAccount[];
  /** The identifier of the account being switched to. */
  switching: string | null;
  error: string;
  switchTo(account: ListedAccount): void;
  remove(account: ListedAccount): void;
}

/** The "切换账号" section of the account menu; reloaded each time the menu opens. */
export function useAccountSwitch(open: boolean, me: SignedInIdentity): AccountSwitch {
  const { token, signIn } = useAuth();
  const [saved, setSaved] = useState<ListedAccount[]>([]);
  const [switching, setSwitching] = useState<string | null>(null);
  const [error, setError] = useState('');
  const runningRef = useRef(false);

  useEffect(() => {
    if (!open) return;
    setSaved(listSavedAccounts());
    setError('');
  }, [open]);

  const { accountUserId, meId, username, email } = me;
  const accounts = useMemo(
    () => switchableAccounts(saved, { accountUserId, meId, username, email }),
    [saved, accountUserId, meId, username, email],
  );

  const switchTo = useCallback(
    (account: ListedAccount) => {
      if (runningRef.current || account.password === undefined) return;
      runningRef.current = true;
      setError('');
      setSwitching(account.identifier);
      void switchAccount(account, { signIn, previousToken: token, requestSignOut }).then((outcome) => {
        // On success the signed-in tree is replaced, this menu with it.
        runningRef.current = false;
        setSwitching(null);
        if (!outcome.ok) setError(outcome.message);
      });
    },
    [signIn, token],
  );

  const remove = useCallback((account: ListedAccount) => {
    removeSavedAccount(account.identifier);
    setSaved(listSavedAccounts());
  }, []);

  return { accounts, switching, error, switchTo, remove };
}
