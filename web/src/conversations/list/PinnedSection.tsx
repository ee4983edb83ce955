import clsx from 'clsx';
import { ChevronDown, Pin } from 'lucide-react';
import { useRef, type ReactNode } from 'react';
import { CountBadge } from '../../kit';
import { PINNED_SUM_BADGE_KEY, pinnedSectionTitle } from './listRules';
import { useCollapseAnimation } from './useCollapseAnimation';

export interface PinnedSectionProps {
  count: number;
  unreadSum: number;
  collapsed: boolean;
  onToggle: () => void;
  /** Hears whether the body's height tween runs. */
  onMotion?: (moving: boolean) => void;
  children: ReactNode;
}

export function PinnedSection({ count, unreadSum, collapsed, onToggle, onMotion, children }: PinnedSectionProps) {
  const bodyRef = useRef<HTMLDivElement>(null);
  useCollapseAnimation(bodyRef, collapsed, onMotion);
  return (
    <>
      <button
        type="button"
        className="kit-plain-btn msg-pin-section-head"
        title={pinnedSectionTitle(collapsed)}
        aria-expanded={!collapsed}
        onClick={onToggle}
      >
        <Pin size={14} />
        <span className="msg-pin-section-label">{`置顶 ${count}`}</span>
        <span className="msg-pin-section-trailing">
          {collapsed && <CountBadge count={unreadSum} badgeKey={PINNED_SUM_BADGE_KEY} />}
          <ChevronDown className={clsx('msg-pin-chevron', collapsed && 'collapsed')} size={14} />
        </span>
      </button>
      <div ref={bodyRef} className={clsx('msg-pin-body', collapsed && 'collapsed')} aria-hidden={collapsed || undefined}>
        {children}
      </div>
    </>
  );
}
