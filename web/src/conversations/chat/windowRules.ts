// The chat window's smaller decisions: what may be selected, what the bottom shows, which pills
// are up and what the header's second line says.

import type { User } from '../../messaging';
import type { MessageView } from '../message/messageView';

export function isSelectable(message: Pick<MessageView, 'pending' | 'failed' | 'recalled' | 'type'>): boolean {
  return !message.pending && !message.failed && !message.recalled && message.type !== 'system' && message.type !== 'call';
}

export function mergeRefusal(given: string | null | undefined, selectedCount: number): string | null {
  if (given) return given;
  return selectedCount < 2 ? '至少选择 2 条消息' : null;
}

export type BottomArea = 'selection' | 'composer' | { notice: string };

export function bottomArea(input: {
  selecting: boolean;
  sendBlocked: boolean;
  inputMuted: boolean;
  inputSelfMuted: boolean;
}): BottomArea {
  if (input.selecting) return 'selection';
  if (input.sendBlocked) return { notice: '你们已不是好友，无法发送消息' };
  if (input.inputMuted) return { notice: '全员禁言中，仅群主和管理员可发言' };
  if (input.inputSelfMuted) return { notice: '你已被禁言' };
  return 'composer';
}

export interface PillsShown {
  backToLatest: boolean;
  newMessages: boolean;
  notice: boolean;
}

export function pillsShown(input: { hasMoreAfter: boolean; newBelow: boolean; hasNotice: boolean }): PillsShown {
  return {
    backToLatest: input.hasMoreAfter && !input.hasNotice,
    newMessages: input.newBelow && !input.hasNotice && !input.hasMoreAfter,
    notice: input.hasNotice,
  };
}

export function headerSubtitle(input: {
  peerTyping: boolean;
  type: 'p2p' | 'group';
  peer?: Pick<User, 'title' | 'department'> | null;
}): string {
  if (input.peerTyping) return '正在输入…';
  if (input.type !== 'p2p' || !input.peer) return '';
  return [input.peer.title, input.peer.department].filter((part) => !!part).join(' · ');
}

export function pinBannerCountText(count: number): string {
  return count > 1 ? `${count} 条` : '';
}
