// The signatures of the store's message, contact, group and settings actions.

import type {
  ApiError,
  Conversation,
  ConversationGroup,
  JoinByCodeResponse,
  SendFriendRequestResponse,
  Sticker,
  User,
} from '../api';

/** Made by the composer for a video. */
export interface VideoMeta {
  /** Whole seconds. */
  durationSec: number;
  /** Pixels, 0 when unknown. */
  width: number;
  height: number;
  thumb: { file: File; width: number; height: number } | null;
}

export type SendErrorListener = (convId: string, error: ApiError | Error) => void;

export interface MessageActions {
  sendMessage(convId: string, text: string, options?: { replyToId?: string; mentions?: string[] }): void;
  sendImageMessage(convId: string, file: File, options?: { replyToId?: string }): void;
  sendFileMessage(convId: string, file: File, options?: { replyToId?: string }): void;
  sendVoiceMessage(convId: string, file: File, durationSec: number, options?: { replyToId?: string }): void;
  sendVideoMessage(convId: string, file: File, meta: VideoMeta, options?: { replyToId?: string }): void;
  sendCardMessage(convId: string, userId: string): void;
  sendStickerMessage(convId: string, sticker: Sticker): void;
  retryMessage(convId: string, messageId: string): void;
  onSendError(listener: SendErrorListener): () => void;
  toggleReaction(convId: string, messageId: string, emoji: string, remove: boolean): void;
  recallMessage(convId: string, messageId: string): Promise<void>;
  forwardMessage(targetConvId: string, sourceConvId: string, messageId: string, clientId?: string): Promise<void>;
  mergeForwardMessages(
    targetConvId: string,
    sourceConvId: string,
    messageIds: string[],
    clientId?: string,
  ): Promise<void>;
  pinMessage(convId: string, messageId: string): Promise<void>;
  unpinMessage(convId: string, messageId: string): Promise<void>;
  loadPins(convId: string): Promise<void>;
}

export interface ContactActions {
  setFriendRemark(friendId: string, remark: string): Promise<void>;
  removeFriend(friendId: string): Promise<void>;
  setSignature(text: string): Promise<void>;
  setName(text: string): Promise<void>;
  searchUsers(query: string): Promise<User[]>;
  sendFriendRequest(userId: string, message?: string): Promise<SendFriendRequestResponse>;
  acceptRequest(requestId: string): Promise<void>;
  declineRequest(requestId: string): Promise<void>;
  createGroup(name: string): Promise<void>;
  renameGroup(groupId: string, name: string): Promise<void>;
  deleteGroup(groupId: string): Promise<void>;
  addToGroup(friendId: string, groupId: string): Promise<void>;
  removeFromGroup(friendId: string, groupId: string): Promise<void>;
  reorderGroups(order: string[]): Promise<void>;
  createConvGroup(name: string): Promise<ConversationGroup>;
  renameConvGroup(groupId: string, name: string): Promise<void>;
  deleteConvGroup(groupId: string): Promise<void>;
  assignConvToGroup(convId: string, groupId: string): Promise<void>;
  unassignConvFromGroup(convId: string, groupId: string): Promise<void>;
  reorderConvGroups(order: string[]): Promise<void>;
  openConversationWith(userId: string): Promise<string>;
  createGroupConversation(name: string, memberIds: string[]): Promise<string>;
  loadMembers(convId: string): Promise<void>;
  inviteMembers(convId: string, userIds: string[]): Promise<void>;
  removeMember(convId: string, userId: string): Promise<void>;
  renameGroupConversation(convId: string, name: string): Promise<void>;
  setGroupAdmin(convId: string, userId: string): Promise<void>;
  removeGroupAdmin(convId: string, userId: string): Promise<void>;
  transferOwner(convId: string, userId: string): Promise<void>;
  dissolveGroup(convId: string): Promise<void>;
  setGroupAnnouncement(convId: string, text: string): Promise<void>;
  setGroupAvatar(convId: string, uploadId: string | null): Promise<void>;
  setGroupSearchable(convId: string, on: boolean): Promise<void>;
  loadGroupNotices(): Promise<void>;
  loadJoinRequests(convId: string): Promise<void>;
  clearJoinReqBadge(convId: string): void;
  approveJoinRequest(convId: string, requestId: string): Promise<void>;
  declineJoinRequest(convId: string, requestId: string): Promise<void>;
  joinGroupByCode(code: string, message?: string): Promise<JoinByCodeResponse>;
  setMuteAll(convId: string, on: boolean): Promise<void>;
  muteMember(convId: string, userId: string, durationSec: number): Promise<void>;
  unmuteMember(convId: string, userId: string): Promise<void>;
  pinConversation(convId: string): Promise<void>;
  unpinConversation(convId: string): Promise<void>;
  muteConversation(convId: string): Promise<void>;
  unmuteConversation(convId: string): Promise<void>;
  blockUser(userId: string): Promise<void>;
  unblockUser(userId: string): Promise<void>;
  loadBlocks(): Promise<void>;
  clearMomentsBadge(): void;
}
