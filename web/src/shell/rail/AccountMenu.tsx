import type { RefObject } from 'react';
import { useAuth } from '../../account/AuthProvider';
import type { AccountIdentity } from '../identity';
import { useDismiss } from '../../kit';
import { Avatar } from '../../account/avatar/Avatar';
import { ThemeRow } from './ThemeRow';
import { SwitchAccountSection } from './SwitchAccountSection';
import { useAccountSwitch } from './useAccountSwitch';
import { usePopover } from './usePopover';

export type AccountDialog = 'signature' | 'nickname' | 'qr' | 'avatar' | 'favorites' | 'blocklist';

const ITEMS: ReadonlyArray<{ dialog: AccountDialog; label: string }> = [
  { dialog: 'nickname', label: '修改昵称' },
  { dialog: 'qr', label: '我的二维码' },
  { dialog: 'avatar', label: '更换头像' },
  { dialog: 'favorites', label: '我的收藏' },
  { dialog: 'blocklist', label: '黑名单管理' },
];

export interface AccountMenuProps {
  open: boolean;
  onClose: () => void;
  /** The avatar button that toggles the menu; a press on it is not a press outside. */
  toggleRef: RefObject<HTMLElement | null>;
  identity: AccountIdentity;
  /** The account server's id of the signed-in user, when known. */
  accountUserId: string | null;
  onOpenDialog: (dialog: AccountDialog) => void;
}

export function AccountMenu({ open, onClose, toggleRef, identity, accountUserId, onOpenDialog }: AccountMenuProps) {
  const { ref, mounted } = usePopover<HTMLDivElement>(open);
  const { signOut } = useAuth();
  const accountSwitch = useAccountSwitch(open, {
    accountUserId,
    meId: identity.userId,
    username: identity.username,
    email: identity.email,
  });
  // Escape is left to the layers opened from here; only a press outside closes the menu.
  useDismiss([ref, toggleRef], onClose, { enabled: open, escape: false });

  if (!mounted) return null;
  const openDialog = (dialog: AccountDialog) => {
    onClose();
    onOpenDialog(dialog);
  };
  return (
    <div ref={ref} className="kit-popover acct-menu" role="menu" aria-label="账号" data-nuvik-no-drag>
      <div className="acct-head">
        <Avatar name={identity.displayName} color={identity.avatarColor} userId={identity.userId} size={40} />
        <div className="acct-head-info">
          <div className="acct-name ellipsis">{identity.displayName}</div>
          {identity.handle !== '' && <div className="acct-handle ellipsis">{identity.handle}</div>}
          {identity.email !== '' && (
            <div className="acct-email ellipsis" title={identity.email}>
              {identity.email}
            </div>
          )}
          <span className="acct-tag">纽维统一账号</span>
        </div>
      </div>
      <button type="button" className="kit-plain-btn acct-signature" title="编辑个性签名" onClick={() => openDialog('signature')}>
        {identity.signature !== '' ? (
          <span className="ellipsis">{identity.signature}</span>
        ) : (
          <span className="acct-signature-empty">添加个性签名</span>
        )}
      </button>
      <div className="ctx-menu-sep" />
      {ITEMS.map(({ dialog, label }) => (
        <button key={dialog} type="button" role="menuitem" className="kit-row ctx-menu-item" onClick={() => openDialog(dialog)}>
          {label}
        </button>
      ))}
      <div className="ctx-menu-sep" />
      <ThemeRow />
      <SwitchAccountSection accountSwitch={accountSwitch} />
      <div className="ctx-menu-sep" />
      <button
        type="button"
        role="menuitem"
        className="kit-row ctx-menu-item danger"
        disabled={accountSwitch.switching !== null}
        onClick={() => {
          onClose();
          void signOut();
        }}
      >
        退出登录
      </button>
    </div>
  );
}
