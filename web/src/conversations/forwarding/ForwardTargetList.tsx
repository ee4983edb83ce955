import clsx from 'clsx';
import { Check } from 'lucide-react';
import { Avatar } from '../../account/avatar/Avatar';
import type { ForwardTarget } from './forwardRules';

export interface ForwardTargetListProps {
  targets: readonly ForwardTarget[];
  selectedIds: readonly string[];
  emptyText: string;
  onToggle: (targetId: string) => void;
}

const AVATAR_SIZE = 34;

function TargetAvatar({ target }: { target: ForwardTarget }) {
  if (target.isGroup) {
    return (
      <Avatar
        name={target.name}
        color={target.avatarColor}
        emoji={target.emoji}
        imageUrl={target.avatarUrl ?? undefined}
        size={AVATAR_SIZE}
      />
    );
  }
  return <Avatar name={target.name} ownName={target.ownName} color={target.avatarColor} userId={target.userId} size={AVATAR_SIZE} />;
}

/** The conversations to forward to; a click toggles one. */
export function ForwardTargetList({ targets, selectedIds, emptyText, onToggle }: ForwardTargetListProps) {
  if (targets.length === 0) {
    return (
      <div className="cgd-list">
        <div className="cgd-empty">{emptyText}</div>
      </div>
    );
  }
  return (
    <div className="cgd-list" role="listbox" aria-multiselectable="true">
      {targets.map((target) => {
        const selected = selectedIds.includes(target.id);
        return (
          <div
            key={target.id}
            className={clsx('cgd-row', selected && 'selected')}
            role="option"
            aria-selected={selected}
            data-target-id={target.id}
            onClick={() => onToggle(target.id)}
          >
            <TargetAvatar target={target} />
            <span className="cgd-row-name">{target.name}</span>
            <span className="kit-tick cgd-check">{selected && <Check size={12} strokeWidth={3} />}</span>
          </div>
        );
      })}
    </div>
  );
}
