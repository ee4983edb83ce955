import { ConfirmDialog } from '../../kit';
import { deleteGroupMessage, type GroupKind } from '../groups/groupRows';
import type { ConfirmedDeletion } from '../groups/useConfirmedDeletion';
import type { FriendRow } from './contactsView';

export interface GroupTarget {
  kind: GroupKind;
  id: string;
  name: string;
}

function DeletionConfirm<Target>({
  deletion,
  title,
  messageOf,
}: {
  deletion: ConfirmedDeletion<Target>;
  title: string;
  messageOf: (target: Target) => string;
}) {
  return (
    <ConfirmDialog
      open={deletion.target !== null}
      title={title}
      message={deletion.shown !== null ? messageOf(deletion.shown) : ''}
      confirmLabel="删除"
      danger
      busy={deletion.busy}
      error={deletion.error}
      onConfirm={() => void deletion.confirm()}
      onClose={deletion.close}
    />
  );
}

const friendMessage = (friend: FriendRow) =>
  `确定将「${friend.name}」从好友列表中删除吗？聊天记录会保留，重新加为好友即可恢复。`;

export function FriendDeleteConfirm({ deletion }: { deletion: ConfirmedDeletion<FriendRow> }) {
  return <DeletionConfirm deletion={deletion} title="删除好友" messageOf={friendMessage} />;
}

const groupMessage = (group: GroupTarget) => deleteGroupMessage(group.kind, group.name);

export function GroupDeleteConfirm({ deletion }: { deletion: ConfirmedDeletion<GroupTarget> }) {
  return <DeletionConfirm deletion={deletion} title="删除分组" messageOf={groupMessage} />;
}
