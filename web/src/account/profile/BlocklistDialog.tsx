import { UserX } from 'lucide-react';
import { useEffect } from 'react';
import { useChatSelectorWhile, type ChatStoreValue } from '../../messaging/store';
import { Modal, useRowActions } from '../../kit';
import { useLatest } from '../../kit/useLatest';
import { Avatar } from '../avatar/Avatar';

export interface BlocklistDialogProps {
  open: boolean;
  onClose: () => void;
}

const pickBlocks = (s: ChatStoreValue) => ({
  blocks: s.blocks,
  getUser: s.getUser,
  loadBlocks: s.loadBlocks,
  unblockUser: s.unblockUser,
});

/** The users I block, each with a way to let them back in; closed, news of users leaves it undrawn. */
export function BlocklistDialog({ open, onClose }: BlocklistDialogProps) {
  const { blocks, getUser, loadBlocks, unblockUser } = useChatSelectorWhile(open, pickBlocks);
  const rows = useRowActions();
  const { reset } = rows;
  const load = useLatest(loadBlocks);

  useEffect(() => {
    if (!open) return;
    reset();
    // A failed reload keeps the list the store already has.
    load.current().catch(() => undefined);
  }, [open, reset, load]);

  return (
    <Modal open={open} title="黑名单管理" onClose={onClose}>
      <div className="afd-body">
        {blocks.length === 0 ? (
          <div className="afd-empty blk-empty">
            <UserX size={36} aria-hidden />
            <span>黑名单为空</span>
          </div>
        ) : (
          blocks.map((userId) => {
            const user = getUser(userId);
            const busy = rows.busy[userId] === true;
            const rowError = rows.rowErrors[userId];
            return (
              <div key={userId} className="afd-row" data-user-id={userId}>
                <Avatar name={user.name} ownName={user.realName} color={user.avatarColor} size={36} userId={userId} />
                <div className="afd-info">
                  <span className="afd-name">{user.name}</span>
                  {rowError !== undefined && <span className="afd-err">{rowError}</span>}
                </div>
                <div className="afd-action">
                  <button
                    type="button"
                    className="kit-chip afd-btn"
                    disabled={busy}
                    onClick={() => void rows.run(userId, () => unblockUser(userId))}
                  >
                    {busy ? '移出中…' : '移出'}
                  </button>
                </div>
              </div>
            );
          })
        )}
      </div>
    </Modal>
  );
}
