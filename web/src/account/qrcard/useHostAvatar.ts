import { useEffect, useState } from 'react';
import { invoke } from '../../host/core';
import { isDesktopHost } from '../../theme/platform';
import { ACCOUNT_BASE_URL } from '../accountBase';

// The card's photo, fetched by the host so the saved picture can include it (the page's own
// request to the account server would taint the drawing). A plain browser shows the letter.

export const CARD_AVATAR_PX = 256;

export function cardAvatarUrl(userId: string, baseUrl: string = ACCOUNT_BASE_URL): string {
  return `${baseUrl}/api/avatar/${encodeURIComponent(userId)}?size=${CARD_AVATAR_PX}`;
}

interface AvatarReply {
  contentType?: unknown;
  bytes?: unknown;
}

function pictureOf(reply: unknown): Blob | null {
  if (typeof reply !== 'object' || reply === null) return null;
  const { contentType, bytes } = reply as AvatarReply;
  if (!(bytes instanceof Uint8Array) || bytes.length === 0) return null;
  return new Blob([bytes as Uint8Array<ArrayBuffer>], { type: typeof contentType === 'string' ? contentType : '' });
}

/** A temporary address of the photo while the dialog is open for this user, else null. */
export function useHostAvatar(open: boolean, userId: string, inHost: boolean = isDesktopHost): string | null {
  const [photo, setPhoto] = useState<{ userId: string; url: string } | null>(null);

  useEffect(() => {
    if (!open || !inHost || userId === '') return;
    let current = true;
    let url: string | null = null;
    invoke('fetch_avatar', { url: cardAvatarUrl(userId) }).then(
      (reply) => {
        const picture = pictureOf(reply);
        if (!current || picture === null) return;
        url = URL.createObjectURL(picture);
        setPhoto({ userId, url });
      },
      () => undefined,
    );
    return () => {
      current = false;
      if (url !== null) URL.revokeObjectURL(url);
      setPhoto(null);
    };
  }, [open, userId, inHost]);

  return photo !== null && photo.userId === userId ? photo.url : null;
}
