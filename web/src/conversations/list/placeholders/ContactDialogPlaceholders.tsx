// Stand-ins for the add-friend, create-group and join-group dialogs of the contacts
// subsystem. They keep the dialogs' properties and show nothing, so the add menu's items work
// and change nothing until the dialogs land.

export interface ContactDialogPlaceholderProps {
  open: boolean;
  onClose: () => void;
}

export function AddFriendDialogPlaceholder(_props: ContactDialogPlaceholderProps) {
  return null;
}

export function CreateGroupDialogPlaceholder(_props: ContactDialogPlaceholderProps) {
  return null;
}

export function JoinGroupDialogPlaceholder(_props: ContactDialogPlaceholderProps) {
  return null;
}
