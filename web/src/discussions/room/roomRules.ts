// Small rules of the room view: the code as shown, the head count and the names of chat senders.

import type { UserRef } from '../../messaging/api';

/** A space after each group of three digits that another digit follows: "123 456 789". */
export function formatDiscussionCode(code: string): string {
  return code.replace(/(\d{3})(?=\d)/g, '$1 ');
}

/** Everyone in the room, the user included. */
export function headCountText(participantCount: number): string {
  return `${participantCount + 1} 人`;
}

export interface SenderNames {
  meId: string | null;
  myName: string;
  participants: readonly UserRef[];
  /** The store's name of anyone else (a remark, or "未知用户"). */
  nameOf: (userId: string) => string;
}

export function senderName(senderId: string, names: SenderNames): string {
  if (senderId === names.meId) return names.myName;
  return names.participants.find((peer) => peer.id === senderId)?.name ?? names.nameOf(senderId);
}
