import { ChangeAvatarDialog } from '../../account/avatar/ChangeAvatarDialog';
import { BlocklistDialog } from '../../account/profile/BlocklistDialog';
import { NicknameDialog } from '../../account/profile/NicknameDialog';
import { SignatureDialog } from '../../account/profile/SignatureDialog';
import { lazy, Suspense } from 'react';
import { businessCard, type AccountIdentity } from '../identity';
import type { Navigate } from '../modules';
import { FavoritesDialog } from '../../conversations/favorites';
import { useOpenedOnce } from '../kit';
import type { AccountDialog } from './AccountMenu';

// The card's QR and picture libraries are fetched when the card is first opened.
const QrCardDialog = lazy(() => import('../../account/qrcard/QrCardDialog').then((m) => ({ default: m.QrCardDialog })));

export interface AccountDialogsProps {
  open: AccountDialog | null;
  onClose: () => void;
  identity: AccountIdentity;
  onNavigate: Navigate;
}

/** The dialogs the account menu opens, one at a time. */
export function AccountDialogs({ open, onClose, identity, onNavigate }: AccountDialogsProps) {
  const card = businessCard(identity);
  const qrUsed = useOpenedOnce(open === 'qr');
  return (
    <>
      <SignatureDialog open={open === 'signature'} onClose={onClose} />
      <NicknameDialog open={open === 'nickname'} onClose={onClose} />
      {qrUsed && (
        <Suspense fallback={null}>
          <QrCardDialog
            open={open === 'qr'}
            onClose={onClose}
            nickname={card.displayName}
            handle={card.handle}
            email={card.email}
            avatarColor={card.avatarColor}
            userId={card.userId}
            qrValue={card.qrValue}
            qrHint={card.hint}
          />
        </Suspense>
      )}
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
