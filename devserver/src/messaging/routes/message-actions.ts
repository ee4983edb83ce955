// Pins, reactions and recall of single messages.
import { jsonReply } from '../../http.js';
import { conversationOfPath, messageOfPath, signedIn, type SectionRoutes } from '../context.js';
import { badRequest, forbidden, ok, param } from '../input.js';
import type { StoredMessage } from '../records.js';
import { messageView } from '../views.js';

export const RECALL_WINDOW_MS = 120_000;
const MAX_EMOJI_LENGTH = 16;

function assertLive(message: StoredMessage): void {
  if (message.recalled) throw badRequest('MESSAGE_RECALLED', '消息已撤回');
}

export const addMessageActionRoutes: SectionRoutes = (router, messaging) => {
  const { world, notify } = messaging;

  router.post('/api/conversations/:conversationId/messages/:messageId/pin', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = conversationOfPath(messaging, ctx, me.id);
    const message = messageOfPath(conversation, ctx);
    assertLive(message);
    if (message.type === 'system') throw badRequest('CANNOT_PIN', '系统消息不能置顶');
    if (message.pinned === null) {
      message.pinned = { by: me.id, at: world.now() };
      notify.toUsers(conversation.memberIds, { type: 'message.pinned', conversationId: conversation.id, message: messageView(conversation, message) });
    }
    return jsonReply(200, { message: messageView(conversation, message) });
  });

  router.delete('/api/conversations/:conversationId/messages/:messageId/pin', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = conversationOfPath(messaging, ctx, me.id);
    const message = messageOfPath(conversation, ctx);
    if (message.pinned !== null) {
      message.pinned = null;
      notify.toUsers(conversation.memberIds, { type: 'message.unpinned', conversationId: conversation.id, messageId: message.id });
    }
    return jsonReply(200, ok);
  });

  router.get('/api/conversations/:conversationId/pins', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = conversationOfPath(messaging, ctx, me.id);
    const pinned = conversation.messages
      .filter((message) => message.pinned !== null)
      .sort((a, b) => ((a.pinned?.at ?? '') < (b.pinned?.at ?? '') ? 1 : -1));
    return jsonReply(200, { messages: pinned.map((message) => messageView(conversation, message)) });
  });

  for (const [method, adding] of [
    ['PUT', true],
    ['DELETE', false],
  ] as const) {
    router.add(method, '/api/conversations/:conversationId/messages/:messageId/reactions/:emoji', (ctx) => {
      const me = signedIn(messaging, ctx);
      const conversation = conversationOfPath(messaging, ctx, me.id);
      const message = messageOfPath(conversation, ctx);
      const emoji = param(ctx, 'emoji');
      if (emoji.trim() === '' || [...emoji].length > MAX_EMOJI_LENGTH) throw badRequest('INVALID_EMOJI', '无效的表情');
      assertLive(message);
      if (message.type === 'system' || message.type === 'call') throw badRequest('CANNOT_REACT', '这条消息不能添加表情回应');
      const reaction = message.reactions.find((candidate) => candidate.emoji === emoji);
      const has = reaction?.userIds.includes(me.id) === true;
      if (adding === has) return jsonReply(200, ok);
      if (adding) {
        if (reaction === undefined) message.reactions.push({ emoji, userIds: [me.id] });
        else reaction.userIds.push(me.id);
      } else if (reaction !== undefined) {
        reaction.userIds = reaction.userIds.filter((id) => id !== me.id);
        if (reaction.userIds.length === 0) message.reactions = message.reactions.filter((other) => other !== reaction);
      }
      const reactions = messageView(conversation, message).reactions;
      notify.toUsers(conversation.memberIds, { type: 'message.reaction', conversationId: conversation.id, messageId: message.id, reactions });
      return jsonReply(200, ok);
    });
  }

  router.post('/api/conversations/:conversationId/messages/:messageId/recall', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = conversationOfPath(messaging, ctx, me.id);
    const message = messageOfPath(conversation, ctx);
    if (message.recalled) return jsonReply(200, { message: messageView(conversation, message) });
    if (message.senderId !== me.id) throw forbidden('只能撤回自己的消息');
    if (message.type === 'system' || message.type === 'call') throw badRequest('CANNOT_RECALL', '这条消息不能撤回');
    if (Date.now() - Date.parse(message.createdAt) >= RECALL_WINDOW_MS) throw forbidden('发送超过 2 分钟的消息不能撤回', 'RECALL_EXPIRED');
    const wasPinned = message.pinned !== null;
    Object.assign(message, { recalled: true, text: '', reactions: [], pinned: null });
    for (const key of ['image', 'file', 'voice', 'video', 'card', 'record', 'mentions'] as const) delete message[key];
    if (wasPinned) notify.toUsers(conversation.memberIds, { type: 'message.unpinned', conversationId: conversation.id, messageId: message.id });
    notify.messageUpdated(conversation, message);
    // The preview and the unread counts no longer show it.
    notify.conversationUpsert(conversation);
    return jsonReply(200, { message: messageView(conversation, message) });
  });
};
