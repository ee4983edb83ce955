// Small builders for the chat window's and rows' tests.

import type { Message } from '../../messaging';
import type { UserView } from '../../messaging/store';
import { buildMessageView, type ChatEntity, type MessageView } from '../message/messageView';
import type { TimelineList } from './timelineList';

export const P2P_CHAT: ChatEntity = { id: 'c1', type: 'p2p', name: '李四', avatarColor: '#123456', peerId: 'u2' };
export const GROUP_CHAT: ChatEntity = { id: 'g1', type: 'group', name: '项目组', avatarColor: '#654321', avatarEmoji: '项' };

const NAMES: Record<string, string> = { me: '我自己', u2: '李四', u3: '王五' };

export function getUser(id: string): UserView {
  const name = NAMES[id];
  return name ? { id, name, realName: name, avatarColor: '#336699' } : { id, name: '未知用户', avatarColor: '#646a73' };
}

export function message(id: string, extra: Partial<Message> = {}): Message {
  return {
    id,
    seq: Number(id.replace(/\D/g, '')) || 1,
    conversationId: 'c1',
    senderId: 'u2',
    type: 'text',
    text: `text ${id}`,
    recalled: false,
    createdAt: '2026-12-16T03:00:00.000Z',
    ...extra,
  };
}

export function view(id: string, extra: Partial<Message> = {}, chat: ChatEntity = P2P_CHAT): MessageView {
  return buildMessageView(message(id, extra), {
    conversation: { id: chat.id, type: chat.type, peerLastReadSeq: 0 },
    chat,
    meId: 'me',
    getUser,
    dividers: new Map(),
  });
}

/** A timeline of views built beforehand. */
export function timelineOf(views: readonly MessageView[]): TimelineList {
  return { ids: views.map((held) => held.id), last: views.at(-1), viewsOf: ({ start, end }) => views.slice(start, end) };
}
