// The panel's confirmations: leaving, dissolving and handing over the group.

export type Confirmation =
  | { kind: 'quit' }
  | { kind: 'dissolve' }
  | { kind: 'transfer'; memberId: string; memberName: string };

export interface ConfirmationContent {
  title: string;
  text: string;
  action: string;
  busyAction: string;
  danger: boolean;
}

export interface ConfirmationContext {
  iAmOwner: boolean;
  memberCount: number;
}

export function confirmationContent(confirmation: Confirmation, { iAmOwner, memberCount }: ConfirmationContext): ConfirmationContent {
  switch (confirmation.kind) {
    case 'quit':
      return {
        title: '退出群聊',
        text:
          iAmOwner && memberCount > 1
            ? '你是群主，退出后群主将优先移交给最早加入的管理员（无管理员则移交给最早加入的成员），确定退出吗？'
            : '退出后将不再接收该群的消息，确定退出吗？',
        action: '退出群聊',
        busyAction: '退出中…',
        danger: true,
      };
    case 'dissolve':
      return {
        title: '解散群聊',
        text: '解散后该群聊将被删除，全部成员被移出，聊天记录不可恢复。确定解散吗？',
        action: '解散群聊',
        busyAction: '解散中…',
        danger: true,
      };
    case 'transfer':
      return {
        title: '转让群主',
        text: `转让后「${confirmation.memberName}」将成为群主，你将成为普通成员。确定转让吗？`,
        action: '确认转让',
        busyAction: '转让中…',
        danger: false,
      };
  }
}
