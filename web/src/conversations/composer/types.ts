// What the page hands the composer to show and to offer.

/** The message being answered. */
export interface ReplyTarget {
  id: string;
  senderId: string;
  /** Display name of the sender. */
  senderName: string;
  text: string;
}

export interface MentionMember {
  id: string;
  name: string;
  /** The member's own name when `name` is a remark: the letter of the photo. */
  ownName?: string;
  avatarColor: string;
}

export interface MentionChoice {
  id: string;
  name: string;
}
