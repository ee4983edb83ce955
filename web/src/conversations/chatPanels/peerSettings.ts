// What the one-to-one settings panel shows of the peer and what a remark edit sends.

import type { User } from '../../messaging';
import type { UserView } from '../../messaging/store';

export const REMARK_MAX_CHARS = 30;

export const BLOCK_CONFIRM_MESSAGE =
  '加入黑名单后，你将不再收到对方的消息、看不到对方的朋友圈，且对方无法向你发起会话和通话。不会解除好友关系。';
export const BLOCK_FAILED = '操作失败，请重试';
export const REMOVE_FRIEND_FAILED = '删除失败，请重试';

const PROFILE_FIELDS = [
  ['部门', 'department'],
  ['职位', 'title'],
  ['邮箱', 'email'],
  ['手机', 'mobile'],
  ['城市', 'city'],
] as const satisfies ReadonlyArray<readonly [string, keyof User]>;

export interface ProfileField {
  label: string;
  value: string;
}

/** The peer's filled-in profile fields, in their fixed order. */
export function profileFields(peer: User): ProfileField[] {
  return PROFILE_FIELDS.flatMap(([label, key]) => {
    const value = peer[key];
    return typeof value === 'string' && value.trim() !== '' ? [{ label, value }] : [];
  });
}

/** "原名：" and the user's own name, when a remark hides it. */
export function originalNameLine(view: UserView): string | null {
  return view.realName !== undefined && view.realName !== view.name ? `原名：${view.realName}` : null;
}

/** The remark to send when the edit ends, or null when it changes nothing; "" clears it. */
export function remarkToSave(draft: string, current: string | undefined): string | null {
  const remark = draft.trim();
  return remark === (current ?? '') ? null : remark;
}

export function removeFriendMessage(displayName: string): string {
  return `确定将「${displayName}」从好友列表中删除吗？聊天记录会保留，重新加为好友即可恢复。`;
}
