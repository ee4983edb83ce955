import clsx from 'clsx';
import { Hash, Plus, UserPlus, Users } from 'lucide-react';
import { memo, useCallback, useRef, useState, type ComponentType } from 'react';
import { AddFriendDialog, CreateGroupDialog, JoinGroupDialog } from '../../contacts/dialogs';
import { useDismiss } from '../../kit';

type AddDialog = 'addFriend' | 'createGroup' | 'joinGroup';

const ITEMS: ReadonlyArray<{ dialog: AddDialog; label: string; icon: ComponentType<{ size?: number }> }> = [
  { dialog: 'addFriend', label: '添加好友', icon: UserPlus },
  { dialog: 'createGroup', label: '发起群聊', icon: Users },
  { dialog: 'joinGroup', label: '加入群聊', icon: Hash },
];

/** The "添加" button, its menu, and the three dialogs it opens (each open on its own); news of the list passes it by. */
export const AddMenu = memo(function AddMenu() {
  const wrapperRef = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState(false);
  const [dialogs, setDialogs] = useState<Readonly<Record<AddDialog, boolean>>>({
    addFriend: false,
    createGroup: false,
    joinGroup: false,
  });
  const close = useCallback(() => setOpen(false), []);
  // The wrapper holds the button too, so pressing it toggles instead of closing and reopening.
  useDismiss(wrapperRef, close, { enabled: open, escape: false });

  const setDialog = (dialog: AddDialog, shown: boolean) => setDialogs((current) => ({ ...current, [dialog]: shown }));

  return (
    <div className="msg-add" ref={wrapperRef}>
      <button
        type="button"
        className={clsx('icon-btn', open && 'active')}
        title="添加"
        aria-label="添加"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((current) => !current)}
      >
        <Plus size={18} />
      </button>
      {open && (
        <div className="kit-float msg-add-menu" role="menu">
          {ITEMS.map(({ dialog, label, icon: Icon }) => (
            <button
              key={dialog}
              type="button"
              role="menuitem"
              className="kit-row msg-add-menu-item"
              onClick={() => {
                setOpen(false);
                setDialog(dialog, true);
              }}
            >
              <Icon size={16} />
              <span>{label}</span>
            </button>
          ))}
        </div>
      )}
      <AddFriendDialog open={dialogs.addFriend} onClose={() => setDialog('addFriend', false)} />
      <CreateGroupDialog open={dialogs.createGroup} onClose={() => setDialog('createGroup', false)} />
      <JoinGroupDialog open={dialogs.joinGroup} onClose={() => setDialog('joinGroup', false)} />
    </div>
  );
});
