export { SendCardDialog, type SendCardDialogProps } from './SendCardDialog';
export { AddFriendDialog, type AddFriendDialogProps } from './AddFriendDialog';
export { FriendPicker, type FriendPickerEntry, type FriendPickerProps } from './FriendPicker';
export { CreateGroupDialog, type CreateGroupDialogProps } from './CreateGroupDialog';
export { JoinGroupDialog, type JoinGroupDialogProps } from './JoinGroupDialog';
export { GROUP_CODE_LENGTH } from './groupRules';
