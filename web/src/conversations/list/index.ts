export { ChatList, type ChatListProps } from './ChatList';
export { ChatListItem, type ChatListItemProps } from './ChatListItem';
export { ConversationAvatar, NEUTRAL_AVATAR_COLOR } from './ConversationAvatar';
export {
  chatListEntryOf,
  entrySignature,
  type ChatListEntry,
} from './chatListEntry';
export { useCollapseAnimation } from './useCollapseAnimation';
export { PINNED_COLLAPSED_KEY } from './listRules';
