import clsx from 'clsx';
import { useLayoutEffect, useRef } from 'react';
import { Avatar } from '../../account/avatar/Avatar';
import type { MentionMember } from './types';

export interface MentionListProps {
  members: readonly MentionMember[];
  activeIndex: number;
  onHover: (index: number) => void;
  onPick: (member: MentionMember) => void;
}

export function MentionList({ members, activeIndex, onHover, onPick }: MentionListProps) {
  const listRef = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const row = listRef.current?.children[activeIndex];
    if (row instanceof HTMLElement) row.scrollIntoView?.({ block: 'nearest' });
  }, [activeIndex, members]);

  return (
    <div ref={listRef} className="kit-popover msg-mention-panel" role="listbox">
      {members.map((member, index) => (
        <div
          key={member.id}
          role="option"
          aria-selected={index === activeIndex}
          className={clsx('msg-mention-item', index === activeIndex && 'active')}
          onMouseEnter={() => onHover(index)}
          // The text area keeps the focus, so the caret is still where the pick goes.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onPick(member)}
        >
          <Avatar name={member.name} ownName={member.ownName} color={member.avatarColor} size={24} userId={member.id} />
          <span>{member.name}</span>
        </div>
      ))}
    </div>
  );
}
