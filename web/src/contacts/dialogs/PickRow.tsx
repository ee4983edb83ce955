import clsx from 'clsx';
import { Check } from 'lucide-react';
import { Avatar } from '../../account/avatar/Avatar';

export interface PickRowProps {
  userId: string;
  name: string;
  /** The friend's own name when `name` is a remark: the letter of the photo. */
  ownName?: string;
  avatarColor: string;
  /** Draws the presence dot when given. */
  online?: boolean;
  chosen: boolean;
  onClick: () => void;
}

/** One friend in a pick list: avatar, name and a circular tick that fills when chosen. */
export function PickRow({ userId, name, ownName, avatarColor, online, chosen, onClick }: PickRowProps) {
  return (
    <button type="button" className={clsx('kit-row cdg-pick-row', chosen && 'is-chosen')} aria-pressed={chosen} onClick={onClick}>
      <Avatar name={name} ownName={ownName} color={avatarColor} userId={userId} size={34} online={online} />
      <span className="cdg-pick-name">{name}</span>
      <span className="kit-tick cdg-tick" aria-hidden>
        {chosen && <Check size={12} strokeWidth={3} />}
      </span>
    </button>
  );
}
