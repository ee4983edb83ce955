import { Bell, BellOff, Pin, PinOff } from 'lucide-react';
import { useMemo } from 'react';
import { useChatSelector } from '../../messaging/store';
import { ContextMenu, type ContextMenuItem } from '../../kit';
import { rowMenuChoices, type RowMenuAction } from './listRules';

/** Where the menu opened and the conversation's flags at that moment. */
export interface RowMenuTarget {
  x: number;
  y: number;
  id: string;
  pinned: boolean;
  muted: boolean;
}

const ICONS: Readonly<Record<RowMenuAction, ContextMenuItem['icon']>> = {
  pinConversation: Pin,
  unpinConversation: PinOff,
  muteConversation: BellOff,
  unmuteConversation: Bell,
};

export function RowMenu({ target, onClose }: { target: RowMenuTarget; onClose: () => void }) {
  const { pinConversation, unpinConversation, muteConversation, unmuteConversation } = useChatSelector((s) => ({ pinConversation: s.pinConversation, unpinConversation: s.unpinConversation, muteConversation: s.muteConversation, unmuteConversation: s.unmuteConversation }));
  const { id, pinned, muted } = target;
  const items = useMemo<ContextMenuItem[]>(() => {
    const actions = { pinConversation, unpinConversation, muteConversation, unmuteConversation };
    return rowMenuChoices({ pinned, muted }).map(({ key, label, action }) => ({
      key,
      label,
      icon: ICONS[action],
      onClick: () => {
        // The store undoes its optimistic change on a refusal; the list shows nothing more.
        actions[action](id).catch(() => undefined);
      },
    }));
  }, [id, pinned, muted, pinConversation, unpinConversation, muteConversation, unmuteConversation]);
  // A new target is a new menu; the old one's pending close must not close it.
  return <ContextMenu key={`${target.x},${target.y},${id}`} x={target.x} y={target.y} items={items} onClose={onClose} />;
}
