// Message pages, sending, forwarding and merge-forwarding, and message search.
import { jsonReply, type RequestContext } from '../../http.js';
import { conversationOfPath, memberConversation, signedIn, type Messaging, type SectionRoutes } from '../context.js';
import { badRequest, bodyOf, idList, optionalText, pageLimit, queryNumber, requiredText } from '../input.js';
import { readSentContent } from '../message-content.js';
import { previewText } from '../preview-text.js';
import { pageOf, type PagePosition } from '../paging.js';
import type { ChatRecordItem, MessageContent, StoredConversation, StoredMessage } from '../records.js';
import { assertMaySpeak } from '../speaking.js';
import { contentOf, messageView, UNKNOWN_USER_NAME } from '../views.js';

const DEFAULT_PAGE_SIZE = 30;
const DEFAULT_SEARCH_PAGE_SIZE = 20;
const MAX_MERGED_MESSAGES = 100;
const RECORD_PREVIEW_LINES = 4;

function positionOf(ctx: RequestContext): PagePosition {
  // One position key at most, in the order the client chooses them.
  for (const kind of ['around', 'after', 'before'] as const) {
    const seq = queryNumber(ctx, kind);
    if (seq !== undefined) return { kind, seq };
  }
  return { kind: 'newest' };
}

/** The earlier message of this sender with this client id, when the request is a resend. */
function resent(conversation: StoredConversation, senderId: string, clientId: string | undefined): StoredMessage | undefined {
  if (clientId === undefined) return undefined;
  return conversation.messages.find((message) => message.senderId === senderId && message.clientId === clientId);
}

function replyTarget(conversation: StoredConversation, replyToId: string | undefined): string | undefined {
  if (replyToId === undefined) return undefined;
  const quoted = conversation.messages.find((message) => message.id === replyToId);
  if (quoted === undefined || quoted.recalled || quoted.type === 'system') throw badRequest('INVALID_REPLY', '引用的消息已撤回或不存在');
  return replyToId;
}

function senderName(messaging: Messaging, conversation: StoredConversation, senderId: string): string {
  if (senderId === conversation.id) return conversation.name;
  return messaging.world.user(senderId)?.name ?? UNKNOWN_USER_NAME;
}

function forwardable(message: StoredMessage | undefined): message is StoredMessage {
  return message !== undefined && !message.recalled && message.type !== 'system' && message.type !== 'call';
}

function recordTitle(messaging: Messaging, conversation: StoredConversation): string {
  if (conversation.type === 'group') return `${conversation.name}的聊天记录`;
  const names = conversation.memberIds.map((id) => messaging.world.user(id)?.name ?? UNKNOWN_USER_NAME);
  return `${names.join('和')}的聊天记录`;
}

export const addMessageRoutes: SectionRoutes = (router, messaging) => {
  const { world, notify } = messaging;

  /** Stores a message I post, tells every member, and answers with it. */
  const post = (conversation: StoredConversation, senderId: string, content: MessageContent, extra: Pick<StoredMessage, 'clientId' | 'replyToId' | 'mentions'>) => {
    const fields = { senderId, ...content, ...extra };
    for (const key of ['clientId', 'replyToId', 'mentions'] as const) if (fields[key] === undefined) delete fields[key];
    const message = world.appendMessage(conversation, fields);
    notify.messageNew(conversation, message);
    return jsonReply(200, { message: messageView(conversation, message, message.clientId) });
  };

  /** Both forwards: the target from the path, the source from the body, and an earlier copy when resent. */
  const forwardRequest = (ctx: RequestContext) => {
    const me = signedIn(messaging, ctx);
    const target = conversationOfPath(messaging, ctx, me.id);
    const body = bodyOf(ctx);
    const source = memberConversation(messaging, me.id, requiredText(body, 'sourceConversationId', 'sourceConversationId 必须是会话 id'));
    const clientId = optionalText(body, 'clientId');
    return { me, target, source, body, clientId, earlier: resent(target, me.id, clientId) };
  };

  router.get('/api/conversations/:conversationId/messages', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = conversationOfPath(messaging, ctx, me.id);
    const page = pageOf(conversation.messages, positionOf(ctx), pageLimit(ctx, DEFAULT_PAGE_SIZE));
    return jsonReply(200, { ...page, messages: page.messages.map((message) => messageView(conversation, message)) });
  });

  router.post('/api/conversations/:conversationId/messages', (ctx) => {
    const me = signedIn(messaging, ctx);
    const conversation = conversationOfPath(messaging, ctx, me.id);
    const body = bodyOf(ctx);
    const clientId = optionalText(body, 'clientId');
    const earlier = resent(conversation, me.id, clientId);
    if (earlier !== undefined) return jsonReply(200, { message: messageView(conversation, earlier, clientId) });
    assertMaySpeak(messaging, conversation, me.id);
    const replyToId = replyTarget(conversation, optionalText(body, 'replyToId'));
    const { content, mentions } = readSentContent(messaging, conversation, me.id, body);
    return post(conversation, me.id, content, { clientId, replyToId, mentions });
  });

  router.post('/api/conversations/:conversationId/messages/forward', (ctx) => {
    const { me, target, source, body, clientId, earlier } = forwardRequest(ctx);
    if (earlier !== undefined) return jsonReply(200, { message: messageView(target, earlier, clientId) });
    const messageId = requiredText(body, 'messageId', 'messageId 必须是消息 id');
    const original = source.messages.find((message) => message.id === messageId);
    if (!forwardable(original)) throw badRequest('CANNOT_FORWARD', '这条消息不能转发');
    assertMaySpeak(messaging, target, me.id);
    return post(target, me.id, contentOf(original), { clientId });
  });

  router.post('/api/conversations/:conversationId/messages/merge-forward', (ctx) => {
    const { me, target, source, body, clientId, earlier } = forwardRequest(ctx);
    if (earlier !== undefined) return jsonReply(200, { message: messageView(target, earlier, clientId) });
    const ids = new Set(idList(body.messageIds, 'messageIds'));
    if (ids.size === 0 || ids.size > MAX_MERGED_MESSAGES) throw badRequest('INVALID_REQUEST', `一次可合并 1 到 ${MAX_MERGED_MESSAGES} 条消息`);
    const picked = source.messages.filter((message) => ids.has(message.id));
    if (picked.length !== ids.size || !picked.every(forwardable)) throw badRequest('CANNOT_FORWARD', '有消息不能转发');
    if (picked.some((message) => message.type === 'record')) throw badRequest('CANNOT_MERGE', '聊天记录不可再合并转发，请逐条转发');
    assertMaySpeak(messaging, target, me.id);
    const items: ChatRecordItem[] = picked.map((message) => {
      const { record: _record, call: _call, ...content } = contentOf(message);
      return { ...content, senderName: senderName(messaging, source, message.senderId), createdAt: message.createdAt };
    });
    const record = {
      title: recordTitle(messaging, source),
      preview: items.slice(0, RECORD_PREVIEW_LINES).map((item) => `${item.senderName}: ${item.text}`),
      items,
    };
    return post(target, me.id, { type: 'record', text: previewText('record'), record }, { clientId });
  });

  const search = (ctx: RequestContext, conversations: StoredConversation[]) => {
    const query = (ctx.query.get('q') ?? '').trim().toLowerCase();
    const limit = pageLimit(ctx, DEFAULT_SEARCH_PAGE_SIZE);
    const before = queryNumber(ctx, 'before');
    if (query === '') return { messages: [], hasMore: false };
    const hits = conversations
      .flatMap((conversation) => conversation.messages.map((message) => ({ conversation, message })))
      .filter(({ message }) => !message.recalled && message.type !== 'system' && message.type !== 'call')
      .filter(({ message }) => before === undefined || message.seq < before)
      .filter(({ message }) => message.text.toLowerCase().includes(query))
      .sort((a, b) => (a.message.createdAt < b.message.createdAt ? 1 : a.message.createdAt > b.message.createdAt ? -1 : b.message.seq - a.message.seq));
    return { messages: hits.slice(0, limit).map(({ conversation, message }) => messageView(conversation, message)), hasMore: hits.length > limit };
  };

  router.get('/api/messages/search', (ctx) => {
    const me = signedIn(messaging, ctx);
    const mine = [...world.conversations.values()].filter((conversation) => conversation.memberIds.includes(me.id));
    return jsonReply(200, search(ctx, mine));
  });

  router.get('/api/conversations/:conversationId/messages/search', (ctx) => {
    const me = signedIn(messaging, ctx);
    return jsonReply(200, search(ctx, [conversationOfPath(messaging, ctx, me.id)]));
  });
};
