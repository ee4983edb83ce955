// Which new messages deserve a desktop notification, and what it says.

import type { MessageNewEvent } from '../../messaging';
import type { UserView } from '../../messaging/store';

export interface NotifyContext {
  meId: string | null;
  blocks: readonly string[];
  getUser: (userId: string) => UserView;
  /** The page is visible and its window has the input focus. */
  pageFocused: boolean;
}

export interface NotificationText {
  title: string;
  body: string;
}

/** The longest body handed to the desktop, in UTF-16 units; a longer text is cut to its start. */
export const NOTIFICATION_BODY_MAX = 200;
/** The same for the title (a group's or a sender's name). */
export const NOTIFICATION_TITLE_MAX = 64;

const CUT_MARK = '…';

function isLeadSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

/** The text when it fits in `max`, else its start with a mark, never splitting a character in two. */
export function clipText(text: string, max: number): string {
  if (text.length <= max) return text;
  let end = max - CUT_MARK.length;
  if (isLeadSurrogate(text.charCodeAt(end - 1))) end -= 1;
  return text.slice(0, end) + CUT_MARK;
}

/** The notification for a new message, or null when none is due. */
export function notificationFor(event: MessageNewEvent, context: NotifyContext): NotificationText | null {
  const { message, conversation } = event;
  if (context.meId === null) return null;
  if (message.senderId === context.meId) return null;
  if (message.type === 'system') return null;
  if (context.blocks.includes(message.senderId)) return null;
  if (conversation.muted) return null;
  if (context.pageFocused) return null;
  const sender = context.getUser(message.senderId).name;
  // Non-text kinds carry their summary ("[图片]") as the text. Only its start is read: a text of
  // megabytes is not copied whole to be cut.
  const text = message.text.slice(0, NOTIFICATION_BODY_MAX + 1);
  if (conversation.type === 'group') {
    return {
      title: clipText(conversation.name, NOTIFICATION_TITLE_MAX),
      body: clipText(`${sender.slice(0, NOTIFICATION_BODY_MAX)}：${text}`, NOTIFICATION_BODY_MAX),
    };
  }
  return { title: clipText(sender, NOTIFICATION_TITLE_MAX), body: clipText(text, NOTIFICATION_BODY_MAX) };
}
