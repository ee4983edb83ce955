// Who may post into a conversation right now.
import type { Messaging } from './context.js';
import { forbidden } from './input.js';
import type { StoredConversation } from './records.js';
import { activeMuteUntil, roleOf } from './views.js';

export function assertMaySpeak(messaging: Messaging, conversation: StoredConversation, userId: string): void {
  const { world } = messaging;
  if (conversation.group !== undefined) {
    const role = roleOf(conversation, userId);
    if (conversation.group.muteAll && role === 'member') throw forbidden('全员禁言中，只有群主和管理员可以发言', 'MUTED_ALL');
    if (role !== 'owner' && activeMuteUntil(conversation, userId, world.now()) !== null) throw forbidden('你已被禁言', 'MUTED');
    return;
  }
  const peerId = conversation.memberIds.find((id) => id !== userId);
  if (peerId !== undefined && world.isBlocking(peerId, userId)) throw forbidden('消息已发出，但被对方拒收了', 'BLOCKED');
}
