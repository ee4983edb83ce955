import { useState, type SyntheticEvent } from 'react';
import type { MessageCard } from '../../messaging';
import { Avatar } from '../avatar/Avatar';
import { handleOf } from './profileRules';
import { UserProfileDialog } from './UserProfileDialog';

export interface ContactCardBubbleProps {
  card: MessageCard;
  /** Handed to the profile it opens. */
  onOpenedChat?: () => void;
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

/** The contact card a card message carries; a click opens that user's profile. */
export function ContactCardBubble({ card, onOpenedChat }: ContactCardBubbleProps) {
  const [profileUserId, setProfileUserId] = useState<string | null>(null);
  const handle = handleOf(null, card.username);
  return (
    <>
      <button type="button" className="ccb-card" title="查看资料" onClick={() => setProfileUserId(card.userId)}>
        <span className="ccb-head">
          <Avatar name={card.name} color={card.avatarColor} size={40} userId={card.userId} />
          <span className="ccb-texts">
            <span className="ccb-name">{card.name}</span>
            {handle !== '' && <span className="ccb-handle">{handle}</span>}
          </span>
        </span>
        <span className="ccb-foot">个人名片</span>
      </button>
      {/* The dialog is a portal, yet its events bubble through this tree: the row's menu and
          selection must not see them. */}
      <span className="ccb-guard" onClick={stop} onContextMenu={stop}>
        <UserProfileDialog userId={profileUserId} onClose={() => setProfileUserId(null)} onOpenedChat={onOpenedChat} />
      </span>
    </>
  );
}
