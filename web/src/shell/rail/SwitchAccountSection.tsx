import { LoaderCircle, X } from 'lucide-react';
import { Avatar } from '../../account/avatar/Avatar';
import { useChatSelector } from '../../messaging/store';
import { switchRowColor } from './accountSwitch';
import type { AccountSwitch } from './useAccountSwitch';

/** The saved accounts one can switch to, each with its remove control; hidden when there are none. */
export function SwitchAccountSection({ accountSwitch }: { accountSwitch: AccountSwitch }) {
  const { accounts, switching, error, switchTo, remove } = accountSwitch;
  // The saved accounts' own user records, each kept while unchanged: news of other users draws nothing.
  const users = useChatSelector((s) => accounts.map((account) => (account.userId === '' ? null : s.getUser(account.userId))));
  if (accounts.length === 0) return null;
  return (
    <div className="acct-switch">
      <div className="acct-section-title">切换账号</div>
      {accounts.map((account, index) => {
        const name = account.name || account.identifier;
        return (
          <div key={account.identifier} className="acct-switch-row-wrap">
            <button
              type="button"
              className="acct-switch-row"
              disabled={switching !== null}
              onClick={() => switchTo(account)}
            >
              <Avatar name={name} color={switchRowColor(account, users[index] ?? null)} size={30} />
              <span className="acct-switch-info">
                <span className="acct-switch-name ellipsis">{name}</span>
                <span className="acct-switch-id ellipsis">{account.identifier}</span>
              </span>
            </button>
            {switching === account.identifier ? (
              <LoaderCircle className="acct-switch-spin" size={16} aria-hidden="true" />
            ) : (
              <button
                type="button"
                className="acct-switch-remove"
                title="移除此账号"
                aria-label="移除此账号"
                disabled={switching !== null}
                onClick={() => remove(account)}
              >
                <X size={14} aria-hidden="true" />
              </button>
            )}
          </div>
        );
      })}
      {error !== '' && <div className="acct-switch-error">{error}</div>}
    </div>
  );
}
