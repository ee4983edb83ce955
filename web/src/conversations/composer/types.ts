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
  avatarColor: string;
}

export interface MentionChoice {
  id: string;
  name: string;
}
