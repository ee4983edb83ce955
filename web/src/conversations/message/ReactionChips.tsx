import clsx from 'clsx';
import { useMemo, useRef } from 'react';
import type { MessageReaction } from '../../messaging';

export interface ReactionChipsProps {
  reactions: readonly MessageReaction[];
  titles: readonly string[];
  meId: string | null;
  /** Absent when reactions are not allowed for the message. */
  onToggle?: (emoji: string, remove: boolean) => void;
}

interface ChipMotion {
  previous: Map<string, number> | null;
  entered: Set<string>;
  /** Emoji -> the count whose number pops. */
  bumped: Map<string, number>;
}

/** Remembers the counts of the last drawing: new chips pop in, changed counts bump. */
export function advanceChipMotion(motion: ChipMotion, reactions: readonly MessageReaction[]): void {
  const counts = new Map(reactions.map((reaction) => [reaction.emoji, reaction.count]));
  if (motion.previous) {
    for (const [emoji, count] of counts) {
      const before = motion.previous.get(emoji);
      if (before === undefined) motion.entered.add(emoji);
      else if (before !== count) motion.bumped.set(emoji, count);
    }
  }
  motion.previous = counts;
}

export function ReactionChips({ reactions, titles, meId, onToggle }: ReactionChipsProps) {
  const motion = useRef<ChipMotion>({ previous: null, entered: new Set(), bumped: new Map() });
  useMemo(() => advanceChipMotion(motion.current, reactions), [reactions]);
  const { entered, bumped } = motion.current;
  return (
    <div className="msg-reactions">
      {reactions.map((reaction, index) => {
        const mine = meId !== null && reaction.userIds.includes(meId);
        return (
          <button
            key={reaction.emoji}
            type="button"
            className={clsx('msg-reaction', mine && 'mine', entered.has(reaction.emoji) && 'enter')}
            title={titles[index] ?? ''}
            onClick={() => onToggle?.(reaction.emoji, mine)}
          >
            <span className="msg-reaction-emoji">{reaction.emoji}</span>
            <span
              key={reaction.count}
              className={clsx('msg-reaction-count', bumped.get(reaction.emoji) === reaction.count && 'bump')}
            >
              {reaction.count}
            </span>
          </button>
        );
      })}
    </div>
  );
}
