import { ChangeAvatarDialog } from '../../account/avatar/ChangeAvatarDialog';
import { businessCard, type AccountIdentity } from '../identity';
import type { Navigate } from '../modules';
import {
  BlocklistDialogPlaceholder as BlocklistDialog,
  FavoritesDialogPlaceholder as FavoritesDialog,
  NicknameDialogPlaceholder as NicknameDialog,
  QrCardDialogPlaceholder as QrCardDialog,
  SignatureDialogPlaceholder as SignatureDialog,
} from '../placeholders/AccountDialogPlaceholders';
import type { AccountDialog } from './AccountMenu';

export interface AccountDialogsProps {
  open: AccountDialog | null;
  onClose: () => void;
  identity: AccountIdentity;
  onNavigate: Navigate;
}

/** The dialogs the account menu opens, one at a time. */
export function AccountDialogs({ open, onClose, identity, onNavigate }: AccountDialogsProps) {
  return (
    <>
      <SignatureDialog open={open === 'signature'} onClose={onClose} />
      <NicknameDialog open={open === 'nickname'} onClose={onClose} />
      <QrCardDialog open={open === 'qr'} onClose={onClose} card={businessCard(identity)} />
      <ChangeAvatarDialog open={open === 'avatar'} onClose={onClose} />
      <FavoritesDialog
        open={open === 'favorites'}
        onClose={onClose}
        onOpenChat={() => {
          onClose();
          onNavigate('messenger');
        }}
      />
      <BlocklistDialog open={open === 'blocklist'} onClose={onClose} />
    </>
  );
}
