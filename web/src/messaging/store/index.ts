export {
  ChatStoreProvider,
  ChatStoreContext,
  useChatStore,
  useChatSelector,
  useChatSelectorWhile,
  useChatReader,
  OUTSIDE_PROVIDER_MESSAGE,
} from './ChatStoreProvider';
export type { ChatStoreValue } from './value';
export type { ChatState, ConnectionStatus, PendingJump, TypingEntry, GroupNotice } from './state';
export { initialChatState, messagesOf } from './state';
export type { ChatAction } from './actions';
export { chatReducer } from './reducer';
export { MessageList, isConfirmed, isPendingOrFailed } from './messageList';
export { KeyedTable } from './keyedTable';
export { prefetchFirstLoad } from './runtime/firstLoad';
export { userViewOf, UNKNOWN_USER_NAME, UNKNOWN_USER_COLOR, type UserView, type FriendGroupView } from './derived';
export type { VideoMeta, SendErrorListener } from './actionTypes';
export {
  BOOTSTRAP_RETRY_MS,
  BOOTSTRAP_TIMEOUT_MS,
  TYPING_CLEAR_MS,
  TYPING_THROTTLE_MS,
  RESET_MAX_ROUNDS,
} from './runtime/runtime';
