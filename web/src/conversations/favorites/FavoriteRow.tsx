import { Avatar } from '../../account/avatar/Avatar';
import type { Favorite } from '../../messaging/api';
import type { UserView } from '../../messaging/store';
import { formatListTime } from '../../theme/format';
import { ItemContent, type ViewedImage } from '../forwarding/ItemContent';
import { RecordBubble } from '../forwarding/RecordBubble';

export interface FavoriteRowProps {
  favorite: Favorite;
  sender: UserView;
  deleting: boolean;
  error: string | undefined;
  onDelete: (favoriteId: string) => void;
  onOpenImage: (image: ViewedImage) => void;
  onOpenChat: () => void;
}

const VIDEO_BOX = { width: 200, height: 140 };

export function FavoriteRow({ favorite, sender, deleting, error, onDelete, onOpenImage, onOpenChat }: FavoriteRowProps) {
  return (
    <div className="fav-row" data-favorite-id={favorite.id}>
      <Avatar
        name={sender.name}
        ownName={sender.realName}
        color={sender.avatarColor}
        userId={favorite.sourceSenderId}
        size={32}
      />
      <div className="fav-main">
        <div className="fav-meta">
          <span className="fav-name">{sender.name}</span>
          <span className="fav-time">{formatListTime(favorite.createdAt)}</span>
        </div>
        {favorite.type === 'record' && favorite.record ? (
          <RecordBubble record={favorite.record} onOpenedChat={onOpenChat} />
        ) : (
          <ItemContent item={favorite} videoBox={VIDEO_BOX} onOpenImage={onOpenImage} onOpenedChat={onOpenChat} />
        )}
        {error && <div className="afd-err">{error}</div>}
      </div>
      <div className="afd-action">
        <button type="button" className="kit-chip afd-btn" disabled={deleting} onClick={() => onDelete(favorite.id)}>
          {deleting ? '删除中…' : '删除'}
        </button>
      </div>
    </div>
  );
}
