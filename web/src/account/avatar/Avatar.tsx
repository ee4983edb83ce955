import clsx from 'clsx';
import { useState } from 'react';
import { resolveMediaUrl } from '../../messaging/api/baseUrl';
import { initials } from './avatarAddress';
import { useAvatarPhoto } from './useAvatarPhoto';

export interface AvatarProps {
  /** The tooltip; its first letter is what shows until (or instead of) a photo. */
  name: string;
  /** The user's own name when `name` is a remark: the server draws the photo's letter from it,
   * so the letter here follows it too and the tile matches the photo. */
  ownName?: string;
  /** A colour value or a colour token such as "var(--avatar-neutral)". */
  color: string;
  /** Edge length in px. */
  size?: number;
  /** Draws the presence dot when given. */
  online?: boolean;
  /** Shown instead of the letter; there is then no photo. */
  emoji?: string;
  /** A group's image, as the messaging server gives it. */
  imageUrl?: string;
  /** The user whose photo is loaded from the account server. */
  userId?: string;
}

/** Every person and group of the page: a letter tile under the photo or group image. */
export function Avatar({ name, ownName, color, size = 40, online, emoji, imageUrl, userId }: AvatarProps) {
  const hasEmoji = emoji !== undefined && emoji !== '';
  const photo = useAvatarPhoto(userId, size, !hasEmoji);
  const [failedImage, setFailedImage] = useState<string | null>(null);
  // Percentages as integer products, so the style texts carry no float noise.
  const radius = (size * 22) / 100;
  const dotEdge = Math.max(8, (size * 26) / 100);
  const showGroupImage = imageUrl !== undefined && imageUrl !== '' && failedImage !== imageUrl;

  return (
    <span
      className="fs-avatar"
      title={name}
      style={{
        width: size,
        height: size,
        background: color,
        borderRadius: radius,
        fontSize: hasEmoji ? size / 2 : (size * 28) / 100,
      }}
    >
      {hasEmoji ? emoji : initials(ownName || name)}
      {photo.src !== undefined && (
        <img
          key={photo.src}
          ref={photo.attach}
          className={clsx('fs-avatar-photo', photo.loaded && 'is-loaded')}
          src={photo.src}
          alt=""
          draggable={false}
          style={{ borderRadius: radius }}
          onLoad={photo.onLoad}
          onError={photo.onError}
        />
      )}
      {showGroupImage && (
        <img
          className="fs-avatar-image"
          src={resolveMediaUrl(imageUrl)}
          alt=""
          draggable={false}
          style={{ borderRadius: radius }}
          onError={() => setFailedImage(imageUrl)}
        />
      )}
      {online !== undefined && (
        <span
          className={clsx('fs-avatar-dot', online ? 'is-online' : 'is-offline')}
          style={{ width: dotEdge, height: dotEdge }}
        />
      )}
    </span>
  );
}
