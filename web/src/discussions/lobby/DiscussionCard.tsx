import clsx from 'clsx';
import { Lock, Radio, Users } from 'lucide-react';
import { Avatar } from '../../account/avatar/Avatar';
import type { Discussion } from '../../messaging/api';
import { discussionTypeLabel } from './discussionTypes';

export interface DiscussionCardProps {
  discussion: Discussion;
  onJoin: () => void;
}

const FALLBACK_COLOR = 'var(--avatar-neutral)';

/** One live room of the lobby; clicking it enters the room. */
export function DiscussionCard({ discussion, onJoin }: DiscussionCardProps) {
  const live = discussion.status === 'live';
  const host = discussion.host;
  return (
    <button type="button" className="dlob-card" onClick={onJoin}>
      <Avatar name={host.name} color={host.avatarColor || FALLBACK_COLOR} userId={host.id} size={44} />
      <span className="dlob-card-body">
        <span className="dlob-card-title-line">
          <span className="dlob-card-title">{discussion.title}</span>
          <span className="kit-tag dlob-type-tag">{discussionTypeLabel(discussion.type)}</span>
          {discussion.visibility === 'private' && <Lock className="dlob-lock" size={13} aria-label="私密" />}
        </span>
        <span className="dlob-card-host">{host.name}发起</span>
      </span>
      <span className="dlob-card-side">
        <span className={clsx('dlob-status', live && 'is-live')}>
          {live && <Radio size={13} aria-hidden />}
          {live ? '进行中' : '已结束'}
        </span>
        <span className="dlob-count">
          <Users size={13} aria-hidden />
          {discussion.liveCount}
        </span>
      </span>
    </button>
  );
}
