// The conversation list, opening a one-to-one chat, my settings of a conversation, reading
// and typing.
import { jsonReply } from '../../http.js';
import { conversationOfPath, existingUser, signedIn, type SectionRoutes } from '../context.js';
import { badRequest, bodyOf, isWholeNumber, ok } from '../input.js';
import type { StoredConversation } from '../records.js';
import { conversationView } from '../views.js';

function lastActivity(conversation: StoredConversation): string {
  return conversation.messages.at(-1)?.createdAt ?? conversation.createdAt;
}

export const addConversationRoutes: SectionRoutes = (router, messaging) => {
  const { world, notify } = messaging;

  router.get('/api/conversations', (ctx) => {
    const me = signedIn(messaging, ctx);
    // Each conversation's activity is read once, not again in every comparison of the sort.
    const mine: { conversation: StoredConversation; activity: string }[] = [];
    for (const conversation of world.conversations.values()) {
      if (conversation.memberIds.includes(me.id)) mine.push({ conversation, activity: lastActivity(conversation) });
    }
    mine.sort((a, b) => (a.activity < b.activity ? 1 : a.activity > b.activity ? -1 : 0));
    const conversations = mine.map(({ conversation }) => conversationView(world, conversation, me.id));
    return jsonReply(200, { conversations });
  });

  router.post('/api/conversations/with/:userId', (ctx) => {
    const me = signedIn(messaging, ctx);
    const peer = existingUser(messaging, ctx.params.userId ?? '');
    if (peer.id === me.id) throw badRequest('INVALID_REQUEST', '不能和自己聊天');
    const { conversation, created } = world.openP2p(me.id, peer.id);
    if (created) notify.conversationUpsert(conversation, [me.id]);
    return jsonReply(200, { conversation: conversationView(world, conversation, me.id) });
  });

  const setting = (path: string, flag: 'pinnedBy' | 'mutedBy') => {
    for (const [method, on] of [
      ['PUT', true],
      ['DELETE', false],
    ] as const) {
      router.add(method, path, (ctx) => {
        const me = signedIn(messaging, ctx);
        const conversation = conversationOfPath(messaging, ctx, me.id);
        if (on) conversation[flag].add(me.id);
        else conversation[flag].delete(me.id);
        notify.conversationUpsert(conversation, [me.id]);
        return jsonReply(200, { conversation: conversationView(world, conversation, me.id) });
      });
    }
  };
  setting('/api/conversations/:conversationId/pin', 'pinnedBy');
  setting('/api/conversations/:conversationId/mute', 'mutedBy');

  router.post('/api/conversations/:conversationId/read', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = conversationOfPath(messaging, ctx, me.id);
    const seq = bodyOf(ctx).seq;
    if (!isWholeNumber(seq)) throw badRequest('INVALID_REQUEST', 'seq 必须是非负整数');
    // Never past the newest message, and never backwards.
    const upTo = Math.min(seq, conversation.nextSeq - 1);
    if (upTo > (conversation.readSeq.get(me.id) ?? 0)) {
      conversation.readSeq.set(me.id, upTo);
      notify.toUsers(conversation.memberIds, { type: 'conversation.read', conversationId: conversation.id, userId: me.id, seq: upTo });
      notify.conversationUpsert(conversation, [me.id]);
    }
    return jsonReply(200, ok);
  });

  router.post('/api/conversations/:conversationId/typing', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = conversationOfPath(messaging, ctx, me.id);
    notify.toMembers(conversation, () => ({ type: 'typing', conversationId: conversation.id, userId: me.id }), me.id);
    return jsonReply(200, ok);
  });
};
