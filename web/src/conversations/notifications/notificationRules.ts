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
  // Non-text kinds carry their summary ("[图片]") as the text.
  if (conversation.type === 'group') return { title: conversation.name, body: `${sender}：${message.text}` };
  return { title: sender, body: message.text };
}
