import clsx from 'clsx';
import { badgeText } from './badgeCounts';

export interface CountBadgeProps {
  count: number;
  /** Written to `data-badge`, where `useBadgePulse` finds the badge. */
  badgeKey: string;
  className?: string;
}

export function CountBadge({ count, badgeKey, className }: CountBadgeProps) {
  const text = badgeText(count);
  if (text === null) return null;
  return (
    <span className={clsx('badge-count', className)} data-badge={badgeKey}>
      {text}
    </span>
  );
}
