import { X } from 'lucide-react';
import { forwardRef } from 'react';
import { avatarColorFor } from '../../theme/format';
import type { ListedAccount } from '../savedAccounts';
import { Avatar } from '../avatar/Avatar';

export interface SavedAccountMenuProps {
  accounts: readonly ListedAccount[];
  onChoose(account: ListedAccount): void;
  onRemove(account: ListedAccount): void;
}

/** The drop-down of the accounts saved on this machine, under the account field. */
export const SavedAccountMenu = forwardRef<HTMLDivElement, SavedAccountMenuProps>(function SavedAccountMenu(
  { accounts, onChoose, onRemove },
  ref,
) {
  return (
    <div className="login-account-menu" ref={ref} role="listbox">
      {accounts.map((account) => {
        const label = account.name || account.identifier;
        return (
          <div
            key={account.identifier}
            className="login-account-row"
            role="option"
            aria-selected={false}
            onClick={() => onChoose(account)}
          >
            <Avatar
              name={label}
              color={avatarColorFor(account.userId || account.identifier)}
              size={30}
              userId={account.userId || undefined}
            />
            <span className="login-account-text">
              <span className="login-account-name">{label}</span>
              <span className="login-account-id">{account.identifier}</span>
            </span>
            <button
              type="button"
              className="kit-ghost-btn login-account-remove"
              title="删除此账号"
              aria-label="删除此账号"
              tabIndex={-1}
              onClick={(event) => {
                event.stopPropagation();
                onRemove(account);
              }}
            >
              <X size={14} />
            </button>
          </div>
        );
      })}
    </div>
  );
});
