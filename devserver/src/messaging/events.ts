// Live events, each addressed to the users it concerns. A user's every open socket gets it,
// the acting user's included, so the user's other windows follow along.
import type { WsHub } from '../ws-hub.js';
import type { StoredConversation, StoredMessage } from './records.js';
import { conversationView, messageView, userView } from './views.js';
import type { MessagingWorld } from './world.js';

export class Notifier {
  constructor(
    private readonly world: MessagingWorld,
    private readonly hub: WsHub,
  ) {}

  toUser(userId: string, event: Record<string, unknown>): void {
    this.hub.push(userId, event);
  }

  toUsers(userIds: Iterable<string>, event: Record<string, unknown>): void {
    for (const id of new Set(userIds)) this.hub.push(id, event);
  }

  /** One event per member, built for that member (unread counts and the like differ). */
  toMembers(conversation: StoredConversation, eventFor: (memberId: string) => Record<string, unknown>, exceptId?: string): void {
    for (const memberId of conversation.memberIds) if (memberId !== exceptId) this.hub.push(memberId, eventFor(memberId));
  }

  /**
   * The sender's own sockets get the sender's `clientId` with it, to match the pending copy.
   * `unreadOf` gives a member's counts when the caller keeps them, instead of counting anew.
   */
  messageNew(
    conversation: StoredConversation,
    message: StoredMessage,
    unreadOf?: (memberId: string) => { unread: number; mentioned: boolean },
  ): void {
    this.toMembers(conversation, (memberId) => {
      const clientId = memberId === message.senderId ? message.clientId : undefined;
      const event: Record<string, unknown> = {
        type: 'message.new',
        message: messageView(conversation, message, clientId),
        conversation: conversationView(this.world, conversation, memberId, unreadOf?.(memberId)),
      };
      if (clientId !== undefined) event.clientId = clientId;
      return event;
    });
  }

  messageUpdated(conversation: StoredConversation, message: StoredMessage): void {
    const event = { type: 'message.updated', conversationId: conversation.id, message: messageView(conversation, message) };
    this.toUsers(conversation.memberIds, event);
  }

  conversationUpsert(conversation: StoredConversation, userIds: Iterable<string> = conversation.memberIds): void {
    for (const id of new Set(userIds)) {
      this.hub.push(id, { type: 'conversation.upsert', conversation: conversationView(this.world, conversation, id) });
    }
  }

  conversationRemoved(conversationId: string, userIds: Iterable<string>): void {
    this.toUsers(userIds, { type: 'conversation.removed', conversationId });
  }

  userUpdated(userId: string): void {
    const user = this.world.user(userId);
    if (user === undefined) return;
    // Per viewer, so a friend's copy keeps that viewer's remark.
    for (const id of [userId, ...this.world.contactsOf(userId)]) this.hub.push(id, { type: 'user.updated', user: userView(this.world, user, id) });
  }
}
