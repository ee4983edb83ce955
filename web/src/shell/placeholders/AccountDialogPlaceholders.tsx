import type { BusinessCard } from '../identity';

// Stand-ins for the profile dialogs the account menu opens. They keep the dialogs' properties
// and show nothing, so the menu items work and change nothing until the dialogs land.

export interface DialogPlaceholderProps {
  open: boolean;
  onClose: () => void;
}

export function SignatureDialogPlaceholder(_props: DialogPlaceholderProps) {
  return null;
}

export function NicknameDialogPlaceholder(_props: DialogPlaceholderProps) {
  return null;
}

export function QrCardDialogPlaceholder(_props: DialogPlaceholderProps & { card: BusinessCard }) {
  return null;
}

export function FavoritesDialogPlaceholder(_props: DialogPlaceholderProps & { onOpenChat: () => void }) {
  return null;
}

export function BlocklistDialogPlaceholder(_props: DialogPlaceholderProps) {
  return null;
}
